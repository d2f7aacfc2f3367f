#!/usr/bin/env python3
"""Checks a student's program for one of the exercises against the reference.

    transform-check [options] EXERCISE SOURCE...

Builds the sources on the layer with the exercises' float rules, runs the
student's program and the reference headless on the virtual clock at two
client sizes, and compares them frame by frame; where they differ, the
first differing drawing call, a report folder with the two frames and
their difference, and an HTML page. Sources in more than one folder are
checked one folder at a time and summed up in a table.

    transform-check [options] EXERCISE PROGRAM.exe...

A program built for Windows is run under Wine instead and its client area's
screenshots looked up among the reference's frames (--seconds N of them).

Exit codes: 0 equal, 1 different, 2 the sources do not build or the program
does not run (in a batch: the worst of them). A .exe: 0 when every
screenshot equals a reference frame (the clover: differs only at its
outline), 1 when one does not, 2 when it cannot be run under Wine.
"""

import argparse
import atexit
import concurrent.futures
import ctypes
import fcntl
import hashlib
import html
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

EXERCISES = {
    # name: (per paint, sizes, default ticks)
    "gridspin": (False, [(784, 561), (640, 480)], 400),
    "meshtilt": (False, [(784, 561), (640, 480)], 400),
    "wavetilt": (False, [(784, 561), (640, 480)], 400),
    "cloverspin": (True, [(584, 561), (480, 400)], 120),
}

# The calls whose arguments are the picture's geometry.
DRAWING_CALLS = {
    "MoveToEx", "LineTo", "Polyline", "PolylineTo", "Polygon", "PolyBezier", "PolyBezierTo",
    "CloseFigure", "Rectangle", "Ellipse",
}
FRAME_ENDS = {"EndPaint", "ReleaseDC"}

C_FLAGS = ["-std=gnu11", "-O2"]
CXX_FLAGS = ["-std=gnu++20", "-O2"]
PKG = "transform-exercises-sdk"
RUN_TIMEOUT = 300


class Failure(Exception):
    """The sources did not build, or the program did not run."""


# ---------------------------------------------------------------- PNG files

def png_parts(path):
    """(width, height, bit depth, colour type, the inflated image data) of a
    PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, header = 8, [], (0, 0, 0, 0)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    return header + (zlib.decompress(b"".join(idat)),)


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    return png_rows(path, *png_parts(path))


def png_rows(path, width, height, depth, colour, raw):
    """The rows of RGB bytes of a PNG's inflated image data."""
    if depth != 8 or colour not in (2, 6):
        raise ValueError(path + ": only 8-bit RGB and RGBA are read")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            line = _undone_sub(line, channels)
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if channels == 4:
            rgb = bytearray(3 * width)
            for c in range(3):
                rgb[c::3] = line[c::4]
            line = rgb
        rows.append(bytes(line))
    return width, height, rows


def _undone_sub(line, channels):
    """A row stored as each byte less the one a pixel to its left (the filter
    the layer writes): each byte is the running sum of its channel's
    differences, modulo 256. The row is added up as one integer with each
    byte in a 32-bit field of its own (a row would need 16 million pixels
    for a sum to carry into the next field): added to itself shifted one pixel,
    then two, four and so on, each field ends up holding the sum of its
    channel's bytes from the row's start, in a few additions of the whole
    row instead of a loop over its bytes in Python."""
    spread = bytearray(4 * len(line))
    spread[0::4] = line
    sums = int.from_bytes(spread, "little")
    bits = 32 * len(line)
    whole = (1 << bits) - 1
    shift = 32 * channels
    while shift < bits:
        sums = (sums + (sums << shift)) & whole
        shift *= 2
    return bytearray(sums.to_bytes(4 * len(line), "little")[0::4])


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


# A byte of the reference's picture, faded for the picture of the difference.
FADED = bytes(255 - (255 - v) // 4 for v in range(256))
RED = b"\xff\x00\x00"


def pixel_difference(student, reference):
    """The count of differing pixels and a picture of them: red where the
    frames differ, the reference faded elsewhere. Frames of one size are
    compared row by row, and only a row that differs pixel by pixel."""
    sw, sh, srows = student
    rw, rh, rrows = reference
    if (sw, sh) != (rw, rh):
        return _pixel_difference_of_sizes(student, reference)
    count, rows = 0, []
    for s, r in zip(srows, rrows):
        out = bytearray(r.translate(FADED))
        if s != r:
            changed = (int.from_bytes(s, "big") ^ int.from_bytes(r, "big")).to_bytes(len(r), "big")
            differing = {m.start() // 3 for m in re.finditer(rb"[^\x00]", changed)}
            count += len(differing)
            for x in differing:
                out[3 * x:3 * x + 3] = RED
        rows.append(bytes(out))
    return count, (rw, rh, rows)


def _pixel_difference_of_sizes(student, reference):
    """pixel_difference for frames of two sizes: a pixel that only one of
    them has differs."""
    sw, sh, srows = student
    rw, rh, rrows = reference
    width, height = max(sw, rw), max(sh, rh)
    count, rows = 0, []
    for y in range(height):
        out = bytearray()
        for x in range(width):
            s = srows[y][3 * x:3 * x + 3] if y < sh and x < sw else None
            r = rrows[y][3 * x:3 * x + 3] if y < rh and x < rw else None
            if s != r:
                count += 1
                out += RED
            else:
                out += r.translate(FADED)
        rows.append(bytes(out))
    return count, (width, height, rows)


# ---------------------------------------------------------------- building

def sdk_flags():
    here = os.path.dirname(os.path.abspath(__file__))
    for libdir in ("lib", "lib64", os.path.join("lib", "x86_64-linux-gnu")):
        installed = os.path.join(here, "..", libdir, "pkgconfig")
        if os.path.isfile(os.path.join(installed, PKG + ".pc")):
            os.environ["PKG_CONFIG_PATH"] = installed + os.pathsep + os.environ.get(
                "PKG_CONFIG_PATH", "")
    try:
        out = subprocess.run(["pkg-config", "--cflags", "--libs", PKG], check=True,
                             capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise Failure("pkg-config does not find %s: %s" % (PKG, getattr(error, "stderr", error)))
    return out.split()


def lacking_calls(messages):
    names = re.findall(r"undefined reference to [`']([A-Za-z_][A-Za-z0-9_]*)'", messages)
    names += re.findall(r"undefined symbol: ([A-Za-z_][A-Za-z0-9_]*)", messages)  # lld
    names += re.findall(r"implicit declaration of function [‘'`]([A-Z][A-Za-z0-9_]*)[’']",
                        messages)
    names += re.findall(r"[‘'`]([A-Z][A-Za-z0-9_]*)[’'] was not declared in this scope", messages)
    names += re.findall(r"use of undeclared identifier '([A-Z][A-Za-z0-9_]*)'", messages)
    seen = []
    for name in names:
        if name not in seen and name != "WinMain":
            seen.append(name)
    return seen


def build(sources, work):
    """Compiles and links the sources into WORK/student; Failure with the
    compiler's first error and the calls the layer lacks."""
    flags = sdk_flags()
    cflags = [f for f in flags if not f.startswith(("-l", "-L"))]
    libs = [f for f in flags if f.startswith(("-l", "-L"))]
    objects, cplusplus, messages = [], False, ""
    for i, source in enumerate(sources):
        is_c = source.endswith(".c")
        cplusplus = cplusplus or not is_c
        compiler = os.environ.get("CC", "cc") if is_c else os.environ.get("CXX", "c++")
        obj = os.path.join(work, "%d.o" % i)
        command = [compiler] + (C_FLAGS if is_c else CXX_FLAGS) + cflags + ["-c", source, "-o", obj]
        result = subprocess.run(command, capture_output=True, text=True)
        messages += result.stderr
        if result.returncode != 0:
            raise Failure(build_failure(result.stderr))
        objects.append(obj)
    linker = os.environ.get("CXX", "c++") if cplusplus else os.environ.get("CC", "cc")
    program = os.path.join(work, "student")
    faster = faster_linker()
    result = subprocess.run([linker] + objects + ["-o", program] + faster + libs,
                            capture_output=True, text=True)
    # A compiler of the user's (CC, CXX) that knows no -fuse-ld links the
    # slower way.
    if result.returncode != 0 and faster and faster[0] in result.stderr:
        result = subprocess.run([linker] + objects + ["-o", program] + libs,
                                capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(build_failure(messages + result.stderr))
    return program


def faster_linker():
    """The linker option for gold or lld where one is installed: either links
    a program with the SDK's archives in a fifth of the time the default
    linker takes (0.05 s against 0.25 s here)."""
    for name in ("gold", "lld"):
        if shutil.which("ld." + name):
            return ["-fuse-ld=" + name]
    return []


def build_failure(messages):
    first = next((line for line in messages.splitlines()
                  if "error" in line or "undefined reference" in line),
                 messages.strip().splitlines()[0] if messages.strip() else "the build failed")
    text = "does not build: " + first.strip()
    lacking = lacking_calls(messages)
    if lacking:
        text += "\n  calls the layer lacks: " + ", ".join(lacking)
    return text


# ---------------------------------------------------------------- running

def run(program, size, script, capture=None, trace=None, fingerprint=None, label="program"):
    env = {k: v for k, v in os.environ.items() if not k.startswith("PLATFORM_")}
    env.update(PLATFORM_BACKEND="headless", PLATFORM_CLIENT="%dx%d" % size, PLATFORM_SCRIPT=script)
    if capture:
        env["PLATFORM_CAPTURE"] = capture
    if trace:
        env["PLATFORM_TRACE"] = trace
    if fingerprint:
        env["PLATFORM_FINGERPRINT"] = fingerprint
    try:
        result = subprocess.run([program], env=env, capture_output=True, text=True,
                                errors="replace", timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the %s did not finish within %d s (a loop that never waits or sleeps?)"
                      % (label, RUN_TIMEOUT))
    if result.returncode != 0:
        raise Failure("the %s ended with exit code %d%s" % (
            label, result.returncode,
            (": " + result.stderr.strip().splitlines()[-1]) if result.stderr.strip() else ""))
    return result


def steps_for(exercise, size, ticks):
    """The script's steps: the grids tick by tick; the clover also resized
    and exposed halfway, since it turns on every paint."""
    if not EXERCISES[exercise][0]:
        return ["ticks 1"] * ticks
    third = max(1, ticks // 3)
    other = (size[0] - 40, size[1] - 30)
    return (["ticks 1"] * third + ["resize %d %d" % other] + ["ticks 1"] * third + ["expose"]
            + ["ticks 1"] * (ticks - 2 * third))


def fingerprints_of(program, exercise, size, steps, path, label):
    """The frames to compare, in order, as their fingerprints (a line of the
    size and a hash of the pixels each): for the grids the picture after
    every step, for the clover every paint. Equal lines, equal pictures; no
    PNG is written."""
    if EXERCISES[exercise][0]:
        run(program, size, "; ".join(steps), fingerprint=path, label=label)
    else:
        script = ["fingerprint " + path]
        for step in steps:
            script += [step, "fingerprint " + path]
        run(program, size, "; ".join(script), label=label)
    with open(path) as f:
        return f.read().splitlines()


# The runs go on side by side, each a process of its own: the reference's
# while the student's sources build, both sizes at once, and the two runs
# again to a differing frame. Each program's fingerprints are run once:
# (program, size, steps) -> the run, so that a batch runs the reference's
# once for all its programs.
_runs = concurrent.futures.ThreadPoolExecutor(max_workers=4)
_fingerprint_runs = {}


def fingerprints_ahead(program, exercise, ticks, folder, label):
    """Starts the fingerprint runs of PROGRAM at each of the exercise's sizes
    that it has not had yet, their files in FOLDER."""
    for size in EXERCISES[exercise][1]:
        steps = steps_for(exercise, size, ticks)
        key = (program, size, tuple(steps))
        if key not in _fingerprint_runs:
            path = os.path.join(folder, "%s-%dx%d.fingerprints" % (
                os.path.basename(program), size[0], size[1]))
            _fingerprint_runs[key] = _runs.submit(fingerprints_of, program, exercise, size, steps,
                                                  path, label)


def fingerprints(program, size, steps):
    return _fingerprint_runs[(program, size, tuple(steps))].result()


def reference_ahead(reference, exercise, ticks):
    """The reference's runs, started before the student's sources build, in
    a folder of their own that outlives each program's of a batch."""
    global _reference_folder
    if not _reference_folder:
        _reference_folder = tempfile.mkdtemp(prefix="transform-check-reference-")
        atexit.register(shutil.rmtree, _reference_folder, True)
    fingerprints_ahead(reference, exercise, ticks, _reference_folder, "reference")


_reference_folder = None


# ---------------------------------------------------------------- traces

CALL = re.compile(r"^([A-Za-z]+)\((.*)\)(?: -> .*)?$")


def trace_frames(path):
    """The drawing calls of each frame in a trace: lists of (name, args,
    line), one list per EndPaint or ReleaseDC."""
    frames, current = [], []
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n").strip()
            m = CALL.match(line)
            if not m:
                continue
            name, args = m.group(1), m.group(2)
            if name in DRAWING_CALLS:
                current.append((name, args, line.split(" -> ")[0]))
            elif name in FRAME_ENDS:
                frames.append(current)
                current = []
    return frames


def numbers(args):
    """The call's geometry: its numbers after the device context."""
    parts = args.split(", ", 1)
    rest = parts[1] if len(parts) > 1 else ""
    return [int(v) for v in re.findall(r"-?\d+", re.sub(r"0x[0-9A-Fa-f]+", "", rest))]


def points_of(name, args):
    values = numbers(args)
    if name in ("Polyline", "PolylineTo", "Polygon", "PolyBezier", "PolyBezierTo"):
        values = values[:-1]  # the count
    return [tuple(values[i:i + 2]) for i in range(0, len(values) - 1, 2)]


def segments(calls):
    """The straight segments the calls draw, in order, each as a sorted pair of
    end points."""
    out, position = [], (0, 0)
    for name, args, _ in calls:
        pts = points_of(name, args)
        if name == "MoveToEx" and pts:
            position = pts[0]
        elif name in ("LineTo", "PolylineTo"):
            for p in pts:
                out.append(tuple(sorted((position, p))))
                position = p
        elif name in ("Polyline", "Polygon"):
            chain = pts + (pts[:1] if name == "Polygon" else [])
            out += [tuple(sorted((a, b))) for a, b in zip(chain, chain[1:])]
        elif name == "Rectangle" and len(pts) == 2:
            (l, t), (r, b) = pts
            corners = [(l, t), (r - 1, t), (r - 1, b - 1), (l, b - 1), (l, t)]
            out += [tuple(sorted((a, b))) for a, b in zip(corners, corners[1:])]
    return out


def outline_points(calls):
    """The clover's outline as the points that define it: the start and the
    curves' control and end points, however the calls are split."""
    out, position = [], (0, 0)
    for name, args, _ in calls:
        pts = points_of(name, args)
        if name == "MoveToEx" and pts:
            position = pts[0]
        elif name == "PolyBezier":
            out += pts
        elif name in ("PolyBezierTo", "PolylineTo", "LineTo"):
            if not out:
                out.append(position)
            out += pts
        if pts and name != "MoveToEx":
            position = pts[-1]
    return out


def first_call_difference(student, reference, per_paint):
    """A few lines on the first differing drawing call or piece of geometry."""
    if [c[0] for c in student] == [c[0] for c in reference]:
        for s, r in zip(student, reference):
            if s[1] != r[1] and numbers(s[1]) != numbers(r[1]):
                return ["first differing call: %s" % s[2],
                        "      the reference's: %s" % r[2]]
        return ["the drawing calls are the same; the difference is in how they draw"]
    if per_paint:
        sp, rp = outline_points(student), outline_points(reference)
        for i, (s, r) in enumerate(zip(sp, rp)):
            if s != r:
                return ["first differing outline point (point %d): (%d, %d)" % (i, s[0], s[1]),
                        "      the reference's: (%d, %d)" % r]
        if len(sp) != len(rp):
            return ["the outline has %d points, the reference's %d" % (len(sp), len(rp))]
        return ["the outline's points are the reference's; the difference is in how it is drawn"]
    ss, rs = segments(student), segments(reference)
    sset, rset = set(ss), set(rs)
    lines = ["the calls differ from the reference's (%d calls against %d): compared as segments"
             % (len(student), len(reference))]
    missing = next((s for s in rs if s not in sset), None)
    extra = next((s for s in ss if s not in rset), None)
    if missing:
        lines.append("first segment missing: (%d, %d)-(%d, %d), %d missing in all"
                     % (missing[0] + missing[1] + (len(rset - sset),)))
    if extra:
        lines.append("first segment not in the reference: (%d, %d)-(%d, %d), %d such in all"
                     % (extra[0] + extra[1] + (len(sset - rset),)))
    if not missing and not extra:
        lines.append("the same segments; the difference is in how they are drawn")
    return lines


def traced_frame(program, exercise, size, steps, index, folder, label):
    """Frame INDEX (0 the first) of a run, run again as far as that frame:
    (its PNG file, its drawing calls)."""
    os.makedirs(folder)
    path = os.path.join(folder, "trace.txt")
    picture = os.path.join(folder, "frame.png")
    if EXERCISES[exercise][0]:
        # Which step gives paint INDEX is not known. A program that paints
        # once a step has painted it by step INDEX, and the virtual clock
        # makes the first paints of a shorter script those of the whole; one
        # that paints less often is captured over the whole script.
        wanted = os.path.join(folder, "frame-%06d.png" % (index + 1))
        for prefix in (steps[:index], steps):
            run(program, size, "; ".join(prefix), capture=folder, trace=path, label=label)
            if os.path.exists(wanted):
                break
        frames = [f for f in trace_frames(path)]
        shutil.move(wanted, picture)
        return picture, frames[index] if index < len(frames) else []
    if index == 0:
        run(program, size, "capture %s; close" % picture, trace=path, label=label)
        frames = [f for f in trace_frames(path) if f]
        return picture, frames[0] if frames else []
    script = steps[:index - 1] + ["trace " + path, steps[index - 1], "capture " + picture, "close"]
    run(program, size, "; ".join(_merged(script)), label=label)
    frames = [f for f in trace_frames(path) if f]
    return picture, frames[-1] if frames else []


def _merged(script):
    """Runs of `ticks 1` as one step, so that a long prefix costs one step."""
    out = []
    for step in script:
        m = re.fullmatch(r"ticks (\d+)", step)
        if m and out and re.fullmatch(r"ticks \d+", out[-1]):
            out[-1] = "ticks %d" % (int(out[-1].split()[1]) + int(m.group(1)))
        else:
            out.append(step)
    return out


# ---------------------------------------------------------------- one program

def offsets(student, reference, start):
    """For the frames from START on (their fingerprints): which reference
    frame each student frame equals, as the number of frames it lags behind
    (None: none near)."""
    lags = []
    for j in range(start, len(student)):
        lag = None
        for d in (1, 2, 3, 4, -1, -2):
            if 0 <= j - d < len(reference) and student[j] == reference[j - d]:
                lag = d
                break
        lags.append((j, lag))
    return lags


def check_size(student, reference, exercise, size, ticks, work, report):
    per_paint = EXERCISES[exercise][0]
    steps = steps_for(exercise, size, ticks)
    tag = "%dx%d" % size
    folder = os.path.join(work, tag)
    sframes = fingerprints(student, size, steps)
    rframes = fingerprints(reference, size, steps)
    unit = "paint" if per_paint else "frame"
    first = next((i for i, (s, r) in enumerate(zip(sframes, rframes)) if s != r), None)
    if first is None and len(sframes) == len(rframes):
        return True, ["%s: equal over all %d %ss" % (tag, len(rframes), unit)], None
    if first is None:
        first = min(len(sframes), len(rframes))
        return False, ["%s: the student's program gave %d %ss, the reference %d"
                       % (tag, len(sframes), unit, len(rframes))], None
    # Both again as far as that frame, for its pictures and its calls.
    student_again = _runs.submit(traced_frame, student, exercise, size, steps, first,
                                 os.path.join(folder, "student"), "student's program")
    rpicture, rdraw = traced_frame(reference, exercise, size, steps, first,
                                   os.path.join(folder, "reference"), "reference")
    spicture, sdraw = student_again.result()
    count, diff = pixel_difference(read_png(spicture), read_png(rpicture))
    what = ("paint %d" % (first + 1)) if per_paint else (
        "frame %d (%s)" % (first, "the first paint" if first == 0 else "after tick %d" % first))
    lines = ["%s: differs from %s on: %d pixels differ" % (tag, what, count)]
    if per_paint:
        lags = offsets(sframes, rframes, first)
        lagging = [(j, d) for j, d in lags if d]
        if lagging and len(lagging) >= len(lags) // 2:
            changes, before = [], None
            for j, d in lagging:
                if d != before:
                    changes.append("%d from paint %d" % (d, j + 1))
                    before = d
            lines.append("  the clover turns per tick instead of per paint: the student's paint N "
                         "shows the reference's paint N-d, d = " + ", ".join(changes) +
                         " (the first paint, the resize's and the expose's did not turn it)")
    lines += ["  " + line for line in first_call_difference(sdraw, rdraw, per_paint)]
    pictures = None
    if report:
        os.makedirs(report, exist_ok=True)
        names = ["%s-student.png" % tag, "%s-reference.png" % tag, "%s-diff.png" % tag]
        shutil.copy(spicture, os.path.join(report, names[0]))
        shutil.copy(rpicture, os.path.join(report, names[1]))
        write_png(os.path.join(report, names[2]), *diff)
        pictures = (tag, what, names)
    return False, lines, pictures


def check_program(exercise, sources, reference, ticks, report, work):
    """(exit code, lines of the verdict, first difference) for one program."""
    reference_ahead(reference, exercise, ticks)
    program = build(sources, work)
    fingerprints_ahead(program, exercise, ticks, work, "student's program")
    lines, pictures, equal = [], [], True
    notes = []
    text = "".join(open(s, errors="replace").read() for s in sources)
    if re.search(r"\bEllipse\s*\(", text):
        notes.append("note: the program calls Ellipse, which the layer draws by its own rule "
                     "(the platform's outline pixels are not publicly described): where an "
                     "ellipse differs, it may be the layer and not the program")
    for size in EXERCISES[exercise][1]:
        same, size_lines, picture = check_size(program, reference, exercise, size, ticks,
                                               work, report)
        equal = equal and same
        lines += size_lines
        if picture:
            pictures.append(picture)
    lines += notes
    if report:
        write_html(report, exercise, sources, equal, lines, pictures)
    return (0 if equal else 1), lines


def write_html(report, exercise, sources, equal, lines, pictures):
    os.makedirs(report, exist_ok=True)
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s: %s</title>"
             "<style>body{font-family:sans-serif} img{border:1px solid #888;"
             "image-rendering:pixelated} td{vertical-align:top;padding:4px}</style></head><body>"
             % (html.escape(exercise), "equal" if equal else "differs")]
    parts.append("<h1>%s: %s</h1>" % (html.escape(exercise),
                                      "equal to the reference" if equal else "differs"))
    parts.append("<p>%s</p>" % html.escape(" ".join(sources)))
    parts.append("<pre>%s</pre>" % html.escape("\n".join(lines)))
    for tag, what, names in pictures:
        parts.append("<h2>%s, %s</h2><table><tr><th>the student's</th><th>the reference's"
                     "</th><th>the difference (red)</th></tr><tr>" % (tag, html.escape(what)))
        parts += ["<td><img src='%s'></td>" % n for n in names]
        parts.append("</tr></table>")
    parts.append("</body></html>")
    with open(os.path.join(report, "index.html"), "w") as f:
        f.write("\n".join(parts))


# ---------------------------------------------------------------- a .exe under Wine
#
# A program built for Windows cannot be built on the layer, so it is run
# under Wine on an X server the checker starts for it, in a Wine prefix of
# the checker's own, and its client area is screenshot for a few seconds of
# Wine's real clock. Each screenshot is looked up among the reference's
# headless frames at the client size Wine gave. This is the weaker
# comparison: there is no trace, so no call can be named, and the frames
# between two screenshots are never seen.
#
# The frames are compared in the form the captures store them: each row
# less itself shifted by one pixel (PNG's Sub filter), which the capture
# writer uses for every row. A screenshot filtered so once is then one
# bytes comparison against a frame's inflated data, and only a screenshot
# that equals no frame costs decoding frames. Whole pictures are handled as
# Python integers, eight bits a byte, so that a step over every byte is one
# integer operation instead of a loop in Python.

WINE_TOOLS = [  # the command, the Debian packages that give it
    ("wine", "wine wine32:i386"),
    ("wineboot", "wine"),
    ("wineserver", "wine"),
    ("Xvfb", "xvfb"),
    ("xdotool", "xdotool"),
    ("xwd", "x11-apps"),
]
# The reference's timer: a grid ticks every 100 ms, the clover every 50 ms.
TICKS_PER_SECOND = {"gridspin": 10, "meshtilt": 10, "wavetilt": 10, "cloverspin": 20}
WINDOW_LIMIT = 60    # seconds for the window to show; Wine's first start is slow
SHOT_INTERVAL = 0.5  # seconds between screenshots
SETTLE_LIMIT = 2.0   # seconds a pair of agreeing screenshots may take
WALK_LIMIT = 40000   # filtered bytes that differ, up to which counting walks them
SAMPLE_EVERY = 8     # the rows of a frame a quick lower bound looks at
OUTLINE_REACH = 3    # pixels each way in which the clover's paint changes colour


class Interrupted(Exception):
    """SIGTERM or SIGHUP, turned into an exception so that the session's
    clean-up runs as it does for Ctrl-C."""


def windows_program_problem(path):
    """None for a PE image; otherwise why the file is not a Windows program."""
    with open(path, "rb") as f:
        head = f.read(64)
        if len(head) < 64 or head[:2] != b"MZ":
            return "not a Windows program (no MZ header)"
        f.seek(struct.unpack_from("<I", head, 0x3C)[0])
        pe = f.read(6)
    if len(pe) < 6 or pe[:4] != b"PE\0\0":
        return "not a Windows program (no PE header)"
    machine = struct.unpack_from("<H", pe, 4)[0]
    if machine not in (0x014C, 0x8664):
        return "a Windows program for another processor (machine 0x%04x), not x86" % machine
    return None


def missing_wine_tool():
    """The line that names the first tool missing for running a .exe, or None."""
    for command, packages in WINE_TOOLS:
        if not shutil.which(command):
            return ("checking a .exe needs %s, which is not installed (Debian: apt install %s)"
                    % (command, packages))
    # Debian's wine runs 32-bit programs only with wine32's loader beside it.
    if os.path.isdir("/usr/lib/wine") and not os.path.exists("/usr/lib/wine/wine"):
        return ("checking a .exe needs Wine's 32-bit loader, which is not installed "
                "(Debian: apt install wine32:i386)")
    return None


def wine_environment(prefix, display):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("PLATFORM_", "WINE", "DISPLAY", "WAYLAND_DISPLAY"))}
    env.update(WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all")
    if display:
        env["DISPLAY"] = display
    return env


def stop_wineserver(prefix):
    """Ends every Wine process of the prefix, the server last."""
    env = wine_environment(prefix, None)
    for command in (["wineserver", "-k"], ["wineserver", "-w"]):
        try:
            subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            pass


def wine_prefix_template(progress):
    """The prefix each run copies: TRANSFORM_CHECK_WINE_PREFIX, or the
    checker's own in the user's cache, made there the first time."""
    given = os.environ.get("TRANSFORM_CHECK_WINE_PREFIX")
    if given:
        if not os.path.isfile(os.path.join(given, "system.reg")):
            raise Failure("TRANSFORM_CHECK_WINE_PREFIX=%s is not a Wine prefix" % given)
        return given
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                         "transform-check")
    template = os.path.join(cache, "wine-prefix")
    os.makedirs(cache, exist_ok=True)
    # Two checkers started together must not both make it.
    with open(os.path.join(cache, "wine-prefix.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(os.path.join(template, "system.reg")):
            return template
        progress("making the checker's Wine prefix in %s (once; Wine takes some 15 s)" % template)
        making = tempfile.mkdtemp(prefix="wine-prefix-", dir=cache)
        try:
            env = wine_environment(making, None)
            subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            # The registry reaches the disk when the prefix's server ends.
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
            if not os.path.isfile(os.path.join(making, "system.reg")):
                raise Failure("Wine did not make a prefix in " + making)
            shutil.rmtree(template, ignore_errors=True)
            os.rename(making, template)
        except subprocess.TimeoutExpired:
            raise Failure("Wine did not make its prefix within 300 s")
        finally:
            if os.path.isdir(making):
                stop_wineserver(making)
                shutil.rmtree(making, ignore_errors=True)
    return template


def copy_prefix(template):
    """A copy of the prefix for one run, beside it so that its files can be
    hard links (Wine never writes into them; the registry files it rewrites
    are real copies). Returns the folder that holds it and the open lock
    file that marks it as in use until it is closed."""
    parent = os.path.dirname(os.path.abspath(template))
    # A copy whose lock nobody holds is left from a checker killed outright.
    for name in os.listdir(parent):
        stale = os.path.join(parent, name)
        if name.startswith("transform-check-run-") and os.path.isdir(stale):
            try:
                with open(os.path.join(stale, "lock"), "a") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    stop_wineserver(os.path.join(stale, "prefix"))
                    shutil.rmtree(stale, ignore_errors=True)
            except OSError:
                pass
    try:
        holder = tempfile.mkdtemp(prefix="transform-check-run-", dir=parent)
    except OSError:
        holder = tempfile.mkdtemp(prefix="transform-check-run-")
    lock = open(os.path.join(holder, "lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)

    def link(source, target):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)

    copy = os.path.join(holder, "prefix")
    try:
        shutil.copytree(template, copy, symlinks=True, copy_function=link)
        for name in os.listdir(template):
            if name.endswith(".reg"):
                os.remove(os.path.join(copy, name))
                shutil.copy2(os.path.join(template, name), os.path.join(copy, name))
    except BaseException:
        shutil.rmtree(holder, ignore_errors=True)
        lock.close()
        raise
    return holder, lock


def own_session():
    """Runs in each long-lived child before it starts: a session of its own,
    so that Ctrl-C at the terminal reaches only the checker, which then ends
    everything in order; and on Linux SIGKILL when the checker dies, so that
    even a checker killed outright leaves no X server or program running."""
    os.setsid()
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class WineSession:
    """Xvfb on a free display and the program under Wine in a copy of the
    checker's prefix. Leaving the block, however it is left, ends the
    program, every Wine process of the copy and the X server, and removes
    the copy; the signals that would interrupt that wait until it is done."""

    def __init__(self, exe, template, work):
        self.exe, self.template, self.work = os.path.abspath(exe), template, work
        self.holder = self.lock = self.prefix = self.xvfb = self.program = None

    def __enter__(self):
        try:
            self.holder, self.lock = copy_prefix(self.template)
            self.prefix = os.path.join(self.holder, "prefix")
            self.display = self._start_xvfb()
            self.env = wine_environment(self.prefix, self.display)
            self.log = os.path.join(self.work, "wine.log")
            with open(self.log, "wb") as log:
                self.program = subprocess.Popen(
                    ["wine", self.exe], env=self.env, cwd=self.work, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, preexec_fn=own_session)
            self.started = time.monotonic()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_xvfb(self):
        read, write = os.pipe()
        try:
            with open(os.path.join(self.work, "xvfb.log"), "wb") as log:
                # -displayfd: Xvfb takes the first free display and writes its
                # number once it accepts connections.
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                     "1920x1200x24", "-noreset"], pass_fds=[write], stdin=subprocess.DEVNULL,
                    stdout=log, stderr=log, preexec_fn=own_session)
        finally:
            os.close(write)
        number, deadline = b"", time.monotonic() + 30
        try:
            while select.select([read], [], [], max(0.0, deadline - time.monotonic()))[0]:
                c = os.read(read, 1)
                if not c or c == b"\n":
                    break
                number += c
        finally:
            os.close(read)
        if not number:
            raise Failure("Xvfb did not start (its messages: %s)"
                          % os.path.join(self.work, "xvfb.log"))
        return ":" + number.decode()

    def __exit__(self, *exc):
        stopping = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
        signal.pthread_sigmask(signal.SIG_BLOCK, stopping)
        try:
            if self.program and self.program.poll() is None:
                try:
                    os.killpg(self.program.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.program.wait()
            if self.prefix:
                stop_wineserver(self.prefix)
            if self.xvfb:
                self.xvfb.kill()
                self.xvfb.wait()
            if self.holder:
                shutil.rmtree(self.holder, ignore_errors=True)
            if self.lock:
                self.lock.close()
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, stopping)
        return False

    def ended(self):
        """Failure when the program has ended: the exercises run until closed."""
        code = self.program.poll()
        if code is None:
            return
        with open(self.log, errors="replace") as f:
            said = [line.strip() for line in f if line.strip()]
        raise Failure("the program ended with exit code %d after %.1f s under Wine%s" % (
            code, time.monotonic() - self.started, (": " + said[-1]) if said else ""))

    def tool(self, *argv):
        try:
            return subprocess.run(list(argv), env=self.env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=15)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(argv, 124, b"", b"")

    def window(self):
        """The program's largest visible window, waiting for it to show."""
        deadline = time.monotonic() + WINDOW_LIMIT
        while True:
            self.ended()
            found = self.tool("xdotool", "search", "--onlyvisible", "--pid",
                              str(self.program.pid)).stdout.split()
            sizes = []
            for window in found:
                shape = dict(re.findall(r"(\w+)=(\d+)", self.tool(
                    "xdotool", "getwindowgeometry", "--shell", window).stdout.decode()))
                sizes.append((int(shape.get("WIDTH", 0)) * int(shape.get("HEIGHT", 0)),
                              window.decode()))
            if sizes:
                return max(sizes)[1]
            if time.monotonic() > deadline:
                raise Failure("no window appeared within %d s under Wine" % WINDOW_LIMIT)
            time.sleep(0.1)

    def screenshot(self, window):
        """(width, height, RGB bytes) of the window, or None when xwd fails
        (the window going, say). The X window Wine makes for a top-level
        window is its client area."""
        dump = self.tool("xwd", "-silent", "-id", window)
        return read_xwd(dump.stdout) if dump.returncode == 0 else None


def read_xwd(data):
    """(width, height, RGB bytes) of xwd's dump of a 32-bit ZPixmap, as Xvfb
    at depth 24 gives."""
    if len(data) < 100:
        raise Failure("xwd gave no picture")
    field = struct.unpack(">25I", data[:100])
    width, height, order, bits, line = field[4], field[5], field[7], field[11], field[12]
    masks = field[14:17]
    if field[2] != 2 or bits != 32 or any(m not in (0xFF, 0xFF00, 0xFF0000, 0xFF000000)
                                          for m in masks):
        raise Failure("xwd gave a picture format the checker does not read (%d bits a pixel)"
                      % bits)
    start = field[0] + field[19] * 12
    out = bytearray(width * height * 3)
    for channel, mask in enumerate(masks):
        shift = mask.bit_length() - 8
        place = shift // 8 if order == 0 else 3 - shift // 8
        for y in range(height):
            row = data[start + y * line:start + y * line + 4 * width]
            out[3 * width * y + channel:3 * width * (y + 1):3] = row[place::4]
    return width, height, bytes(out)


class Pictures:
    """Whole-picture operations for one size, on pictures as integers (RGB
    bytes, little-endian), with the masks they need made once."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.length = 3 * width * height
        self.low = int.from_bytes(b"\x7f" * self.length, "little")
        self.high = int.from_bytes(b"\x80" * self.length, "little")
        self.pixel_start = int.from_bytes(b"\x80\x00\x00" * (width * height), "little")
        self._masks = {}

    def _after(self, n):
        """Ones on every pixel at least N pixels from the start of its row."""
        if n not in self._masks:
            row = b"\x00" * (3 * min(n, self.width)) + b"\xff" * (3 * max(0, self.width - n))
            self._masks[n] = int.from_bytes(row * self.height, "little")
        return self._masks[n]

    def _add(self, a, b):
        """Bytewise sums modulo 256: seven bits added, the eighth by XOR."""
        return ((a & self.low) + (b & self.low)) ^ ((a ^ b) & self.high)

    def _subtract(self, a, b):
        """Bytewise differences modulo 256: each byte borrows from its own
        eighth bit, set beforehand, never from the byte above."""
        return ((a | self.high) - (b & self.low)) ^ ((a ^ ~b) & self.high)

    def _nonzero(self, x):
        """The eighth bit of every byte of X that is not zero."""
        return (((x & self.low) + self.low) | x) & self.high

    def filtered(self, pixels):
        """PNG's Sub filter on every row: each byte less the same channel's
        byte one pixel to the left."""
        x = int.from_bytes(pixels, "little")
        return self._subtract(x, (x << 24) & self._after(1)).to_bytes(self.length, "little")

    def unfiltered(self, data):
        """The filter undone: a running sum along each row, in doubling steps."""
        x, n = int.from_bytes(data, "little"), 1
        while n < self.width:
            x = self._add(x, (x << 24 * n) & self._after(n))
            n *= 2
        return x.to_bytes(self.length, "little")

    def nonzero_bytes(self, x):
        return self._nonzero(x).bit_count()

    def differing_count(self, a, b):
        """The count of pixels that differ between two pictures given filtered.
        Their difference, filtered, is the difference of the two (the filter
        subtracts, modulo 256 like the difference), and is not zero only
        where the difference changes along a row: the running sums are
        taken at those places alone, and a pixel differs where one is not
        zero."""
        delta = self._subtract(int.from_bytes(a, "little"), int.from_bytes(b, "little"))
        data = delta.to_bytes(self.length, "little")
        width, count, row, sums, start, last = self.width, 0, -1, [0, 0, 0], 0, -1
        for m in re.finditer(rb"[^\x00]", data):
            i = m.start()
            pixel = i // 3
            if pixel != last:
                # The difference from the last changing pixel up to this one.
                on, start, last = last >= 0 and any(sums), last, pixel
                if pixel // width != row:
                    if on:
                        count += (row + 1) * width - start
                    row, sums = pixel // width, [0, 0, 0]
                elif on:
                    count += pixel - start
            sums[i - 3 * pixel] = (sums[i - 3 * pixel] + data[i]) & 0xFF
        if last >= 0 and any(sums):
            count += (row + 1) * width - last
        return count

    def differing_pixel_bits(self, a, b):
        """The pixels that differ between two pictures given as integers, as
        the eighth bit of their first byte."""
        y = self._nonzero(a ^ b)
        return (y | y >> 8 | y >> 16) & self.pixel_start

    def differing_pixels(self, a, b):
        return self.differing_pixel_bits(int.from_bytes(a, "little"), int.from_bytes(b, "little"))


def filtered_frame(path, pictures):
    """A capture's rows, Sub-filtered, without PNG's filter bytes: the inflated
    data itself when every row has the Sub filter (the capture writer's
    choice), otherwise the decoded picture filtered here."""
    parts = png_parts(path)
    width, height, raw = parts[0], parts[1], parts[4]
    if parts[:4] == (pictures.width, pictures.height, 8, 2):
        stride = 3 * width + 1
        if raw[0::stride] == b"\x01" * height:
            return b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(height))
    if (width, height) != (pictures.width, pictures.height):
        raise Failure("the reference's frame %s is %d x %d" % (path, width, height))
    width, height, rows = png_rows(path, *parts)
    return pictures.filtered(b"".join(rows))


def stable_screenshots(session, window, seconds, progress):
    """Screenshots over SECONDS, each one two shots in a row agreed on: a shot
    taken while a paint is under way differs from the next, and is not
    counted. Returns [(seconds since the start, picture)] and the count of
    shots left out."""
    shots, unsettled = [], 0
    end = time.monotonic() + seconds
    due = time.monotonic() + SHOT_INTERVAL  # the first paint has time to finish
    while due < end:
        time.sleep(max(0.0, due - time.monotonic()))
        due += SHOT_INTERVAL
        session.ended()
        first = session.screenshot(window)
        settle = time.monotonic() + SETTLE_LIMIT
        while first and time.monotonic() < settle:
            second = session.screenshot(window)
            if second == first:
                shots.append((time.monotonic() - session.started, first))
                break
            unsettled += 1
            first = second
        progress("%d screenshots, %.0f of %s s" % (
            len(shots), seconds - max(0.0, end - time.monotonic()), seconds), partial=True)
    if not shots:
        raise Failure("no two screenshots in a row agreed over %s s: the window never kept "
                      "one picture for %.1f s" % (seconds, SETTLE_LIMIT))
    return shots, unsettled


def frame_name(exercise, index):
    if EXERCISES[exercise][0]:
        return "paint %d" % (index + 1)
    return "frame %d (%s)" % (index, "the first paint" if index == 0 else "after tick %d" % index)


def closest_frames(frames, shots, pictures, progress):
    """For each screenshot: the first frame it equals, or the closest, and its
    count of differing pixels. Two lower bounds on a frame's count spare
    most frames the exact count: a sixth of the filtered bytes that differ
    (each is a pixel or its left neighbour differing, and a pixel accounts
    for at most six), and the count over every SAMPLE_EVERY-th row alone.
    The exact count walks the changes of the filtered difference where there
    are few (filled shapes) and decodes the frame where there are many
    (thin lines everywhere), each frame at most once."""
    wanted = [pictures.filtered(shot) for _, (_, _, shot) in shots]
    # The frames by a digest of their bytes: a few hundred whole frames
    # would not fit in memory comfortably.
    digest = lambda data: hashlib.blake2b(data, digest_size=20).digest()
    first_with = {}
    for i, path in enumerate(frames):
        first_with.setdefault(digest(filtered_frame(path, pictures)), i)
    found = [(first_with[digest(w)], 0) if digest(w) in first_with else None for w in wanted]
    missing = [j for j, f in enumerate(found) if f is None]
    if not missing:
        return found
    progress("%d of the screenshots equal no frame; looking for the closest among %d frames"
             % (len(missing), len(frames)))
    rows = range(0, pictures.height, SAMPLE_EVERY)
    sampled = Pictures(pictures.width, len(rows))
    stride = 3 * pictures.width

    def sample(data):
        return b"".join(data[y * stride:(y + 1) * stride] for y in rows)

    mine = {j: (int.from_bytes(wanted[j], "little"), sample(wanted[j]),
                int.from_bytes(shots[j][1][2], "little")) for j in missing}
    samples, changes = [], {j: [] for j in missing}
    for path in frames:
        data = filtered_frame(path, pictures)
        samples.append(sample(data))
        whole = int.from_bytes(data, "little")
        for j in missing:
            changes[j].append(pictures.nonzero_bytes(mine[j][0] ^ whole))
    best = {j: None for j in missing}
    # The frames likeliest to be someone's closest first, so that the bounds
    # soon have a count to beat.
    order = sorted(range(len(frames)), key=lambda i: min(changes[j][i] for j in missing))
    for done, i in enumerate(order):
        needs = [j for j in missing if best[j] is None or changes[j][i] < 6 * best[j][1]]
        data = decoded = None
        for j in needs:
            if changes[j][i] < WALK_LIMIT:
                if best[j] and sampled.differing_count(mine[j][1], samples[i]) >= best[j][1]:
                    continue
                data = data or filtered_frame(frames[i], pictures)
                count = pictures.differing_count(wanted[j], data)
            else:
                if decoded is None:
                    data = data or filtered_frame(frames[i], pictures)
                    decoded = int.from_bytes(pictures.unfiltered(data), "little")
                count = pictures.differing_pixel_bits(mine[j][2], decoded).bit_count()
            if best[j] is None or count < best[j][1] or (count == best[j][1] and i < best[j][0]):
                best[j] = (i, count)
        progress("compared %d of %d frames" % (done + 1, len(frames)), partial=True)
    for j in missing:
        found[j] = best[j]
    return found


def away_from_outline(pixels, off, pictures):
    """A pixel of OFF whose neighbourhood in the frame PIXELS, OUTLINE_REACH
    pixels each way, is of one colour: a difference that no way of drawing
    the same outline's curves explains. None when there is none."""
    width, height = pictures.width, pictures.height
    for m in re.finditer(rb"[^\x00]", off.to_bytes(pictures.length, "little")):
        x, y = (m.start() // 3) % width, (m.start() // 3) // width
        colours = set()
        for v in range(max(0, y - OUTLINE_REACH), min(height, y + OUTLINE_REACH + 1)):
            row = 3 * width * v
            for u in range(max(0, x - OUTLINE_REACH), min(width, x + OUTLINE_REACH + 1)):
                colours.add(pixels[row + 3 * u:row + 3 * u + 3])
        if len(colours) == 1:
            return x, y
    return None


def check_windows_program(exercise, exe, reference, seconds, ticks, report, work, progress):
    """(exit code, lines of the verdict) for a .exe, run under Wine."""
    per_paint = EXERCISES[exercise][0]
    unit = "paint" if per_paint else "frame"
    template = wine_prefix_template(progress)
    progress("running it under Wine on an X server of its own")
    with WineSession(exe, template, work) as session:
        window = session.window()
        progress("its window showed after %.1f s; screenshots of its client area for %s s "
                 "(Wine runs on the real clock)" % (time.monotonic() - session.started, seconds))
        shots, unsettled = stable_screenshots(session, window, seconds, progress)
    width, height = shots[0][1][:2]
    for at, (w, h, _) in shots:
        if (w, h) != (width, height):
            raise Failure("the client area changed from %d x %d to %d x %d at %.1f s"
                          % (width, height, w, h, at))
    pictures = Pictures(width, height)
    # The reference's frames over the time the screenshots span, and half as
    # much again for a start that Wine's clock and ours see differently.
    ticks = ticks or int(TICKS_PER_SECOND[exercise] * shots[-1][0] * 1.5) + 20
    progress("making the reference's %ss at %d x %d over %d ticks" % (unit, width, height, ticks))
    folder = os.path.join(work, "reference")
    os.makedirs(folder)
    run(reference, (width, height), "ticks %d" % ticks, capture=folder, label="reference")
    frames = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    found = closest_frames(frames, shots, pictures, progress)

    lines = ["under Wine: client area %d x %d, %d screenshots over %.1f s, each one two shots "
             "in a row agreed on (%d shots left out, the next showing another picture); the "
             "reference's %d %ss"
             % (width, height, len(shots), shots[-1][0] - shots[0][0], unsettled, len(frames),
                unit)]
    first_off, far = None, None
    for n, ((at, (_, _, shot)), (index, count)) in enumerate(zip(shots, found), 1):
        if count == 0:
            lines.append("screenshot %d at %.1f s: equal to reference %s"
                         % (n, at, frame_name(exercise, index)))
            continue
        lines.append("screenshot %d at %.1f s: equals no reference %s; the closest is %s, "
                     "%d pixels off" % (n, at, unit, frame_name(exercise, index), count))
        if first_off is None:
            first_off = (n, shot, index)
        if per_paint and far is None:
            closest = pictures.unfiltered(filtered_frame(frames[index], pictures))
            place = away_from_outline(closest, pictures.differing_pixels(shot, closest), pictures)
            if place:
                far = (n, place)
    if per_paint:
        lines.append("the clover cannot be equal this way: Wine flattens the curves into other "
                     "segments than the layer does, so a correct clover differs at its outline "
                     "by some pixels in every screenshot; only the sources' check is exact")
        equal = far is None
        lines.append("verdict: every difference lies within %d pixels of the closest paint's "
                     "outline, as Wine's curves give" % OUTLINE_REACH if equal else
                     "verdict: screenshot %d differs at (%d, %d), away from the outline, "
                     "which Wine's curves do not explain" % (far[0], far[1][0], far[1][1]))
    else:
        equal = first_off is None
        if equal and len(shots) > 1 and len({index for index, _ in found}) == 1:
            equal = False
            lines.append("every screenshot shows the same frame: the picture did not move")
    lines.append("note: the weaker comparison: screenshots under Wine's real clock looked up "
                 "among the reference's frames, with no trace, so no call is named and the "
                 "frames between screenshots are not seen; the sources give the exact check")
    pictures_shown = []
    if report and first_off:
        n, shot, index = first_off
        os.makedirs(report, exist_ok=True)
        tag = "%dx%d" % (width, height)
        names = ["%s-screenshot.png" % tag, "%s-reference.png" % tag, "%s-diff.png" % tag]
        stride = 3 * width

        def rows_of(pixels):
            return (width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)])

        closest = pictures.unfiltered(filtered_frame(frames[index], pictures))
        write_png(os.path.join(report, names[0]), *rows_of(shot))
        shutil.copy(frames[index], os.path.join(report, names[1]))
        write_png(os.path.join(report, names[2]),
                  *pixel_difference(rows_of(shot), rows_of(closest))[1])
        pictures_shown.append((tag, "screenshot %d and the closest, %s" % (
            n, frame_name(exercise, index)), names))
    if report:
        write_html(report, exercise, [exe], equal, lines, pictures_shown)
        if per_paint and equal:
            # The page's heading has two verdicts; the clover's is a third.
            page = os.path.join(report, "index.html")
            with open(page) as f:
                text = f.read()
            with open(page, "w") as f:
                f.write(text.replace(": equal</title>", ": close</title>").replace(
                    "equal to the reference</h1>", "close to the reference, at its outline "
                    "only</h1>"))
    return (0 if equal else 1), lines


def check_windows_programs(args, reference):
    """The .exe branch of main: each program in turn, a table for several."""
    exes = args.sources
    if not all(s.lower().endswith(".exe") for s in exes):
        print("transform-check: give either sources or .exe files, not both in one batch",
              file=sys.stderr)
        return 2
    tty = sys.stdout.isatty()

    def progress(text, partial=False):
        # On a terminal the screenshots' count is one line rewritten; in a
        # log only the lines that start a piece of work.
        if tty:
            print("\r\033[K" + text, end="" if partial else "\n", flush=True)
        elif not partial:
            print(text, flush=True)

    def interrupted(signum, frame):
        raise Interrupted(signal.Signals(signum).name)

    previous = {s: signal.signal(s, interrupted) for s in (signal.SIGTERM, signal.SIGHUP)}
    rows, worst = [], 0
    try:
        for exe in exes:
            name = os.path.basename(exe)
            report = args.report if len(exes) == 1 else os.path.join(
                args.report, os.path.splitext(name)[0])
            if os.path.isdir(report):
                shutil.rmtree(report)
            work = tempfile.mkdtemp(prefix="transform-check-")
            started = time.monotonic()
            try:
                if not os.path.isfile(exe):
                    raise Failure("%s: no such file" % exe)
                problem = windows_program_problem(exe) or missing_wine_tool()
                if problem:
                    raise Failure(problem)
                code, lines = check_windows_program(args.exercise, exe, reference, args.seconds,
                                                    args.ticks, report, work, progress)
            except Failure as failure:
                code, lines = 2, str(failure).splitlines()
                os.makedirs(report, exist_ok=True)
                write_html(report, args.exercise, [exe], False, lines, [])
            finally:
                if tty:
                    print("\r\033[K", end="")
                if args.keep:
                    print("frames and screenshots kept in " + work)
                else:
                    shutil.rmtree(work, ignore_errors=True)
            verdict = {0: "equal", 1: "differs", 2: "fails"}[code]
            if EXERCISES[args.exercise][0] and code == 0:
                verdict = "close"
            print("%s: %s (%.1f s)" % (exe, verdict, time.monotonic() - started))
            for line in lines:
                print("  " + line)
            if code:
                print("report: " + os.path.join(report, "index.html"))
            summary = [l for l in lines if l.startswith(("verdict", "every"))]
            summary += [l for l in lines if "no reference" in l] + lines[:1]
            rows.append((name, verdict, summary[0]))
            worst = max(worst, code)
    except (KeyboardInterrupt, Interrupted):
        print("\ntransform-check: interrupted; Wine and its X server are ended", file=sys.stderr)
        return 130
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)
    if len(exes) > 1:
        print_table(rows)
    return worst


# ---------------------------------------------------------------- main

def reference_program(exercise):
    folder = os.environ.get("TRANSFORM_CHECK_PROGRAMS") or os.path.dirname(
        os.path.abspath(__file__))
    path = os.path.join(folder, exercise)
    if not os.access(path, os.X_OK):
        raise SystemExit("transform-check: the reference %s is not at %s" % (exercise, path))
    return path


def grouped(sources):
    groups = {}
    for source in sources:
        groups.setdefault(os.path.dirname(os.path.abspath(source)), []).append(source)
    return list(groups.values())


def print_table(rows):
    """A batch's table: (program, verdict, first difference) a row."""
    width = max(len(r[0]) for r in rows)
    print()
    print("%-*s  %-7s  %s" % (width, "program", "verdict", "first difference"))
    for name, verdict, first in rows:
        print("%-*s  %-7s  %s" % (width, name, verdict, "" if verdict == "equal" else first))


def main(argv):
    parser = argparse.ArgumentParser(prog="transform-check", description=__doc__.split("\n")[0])
    parser.add_argument("exercise", choices=sorted(EXERCISES))
    parser.add_argument("sources", nargs="+", metavar="SOURCE")
    parser.add_argument("--ticks", type=int, help="ticks to compare (400 for a grid; for a .exe, the reference's "
                        "ticks, by default the screenshots' time and half as much again)")
    parser.add_argument("--report", default="check-report",
                        help="the report folder (default: check-report)")
    parser.add_argument("--keep", action="store_true", help="keep the frames and traces")
    parser.add_argument("--seconds", type=float, default=3,
                        help="how long a .exe is screenshot under Wine (default: 3)")
    args = parser.parse_args(argv)
    ticks = args.ticks or EXERCISES[args.exercise][2]
    reference = reference_program(args.exercise)
    for source in args.sources:
        if not os.path.isfile(source):
            print("transform-check: %s: no such file" % source, file=sys.stderr)
            return 2
        if source.lower().endswith(".exe"):
            return check_windows_programs(args, reference)
    groups = grouped(args.sources)
    rows, worst = [], 0
    for sources in groups:
        name = os.path.basename(os.path.dirname(os.path.abspath(sources[0])))
        report = args.report if len(groups) == 1 else os.path.join(args.report, name)
        if os.path.isdir(report):
            shutil.rmtree(report)
        work = tempfile.mkdtemp(prefix="transform-check-")
        started = time.monotonic()
        try:
            code, lines = check_program(args.exercise, sources, reference, ticks, report, work)
        except Failure as failure:
            code, lines = 2, str(failure).splitlines()
            os.makedirs(report, exist_ok=True)
            write_html(report, args.exercise, sources, False, lines, [])
        finally:
            if args.keep:
                print("frames and traces kept in " + work)
            else:
                shutil.rmtree(work, ignore_errors=True)
        elapsed = time.monotonic() - started
        verdict = {0: "equal", 1: "differs", 2: "fails"}[code]
        if len(groups) > 1:
            print("== %s: %s" % (name, verdict))
        else:
            print("%s: %s (%.1f s)" % (" ".join(sources), verdict, elapsed))
        for line in lines:
            print("  " + line if len(groups) > 1 else line)
        if code:
            print("report: " + os.path.join(report, "index.html"))
        rows.append((name, verdict, next((l.strip() for l in lines if l.strip().startswith((
            "first", "the clover", "does not", "the student", "calls the"))), lines[0])))
        worst = max(worst, code)
    if len(groups) > 1:
        print_table(rows)
    return worst


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Checks a student's program for one of the exercises against the reference.

    transform-check [options] EXERCISE SOURCE...

Builds the sources on the layer with the exercises' float rules, runs the
student's program and the reference headless on the virtual clock at two
client sizes, and compares them frame by frame; where they differ, the
first differing drawing call, a report folder with the two frames and
their difference, and an HTML page. Sources in more than one folder are
checked one folder at a time and summed up in a table.

Exit codes: 0 equal, 1 different, 2 the sources do not build or the program
does not run (in a batch: the worst of them).
"""

import argparse
import atexit
import concurrent.futures
import html
import os
import re
import shutil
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

def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat = 8, []
    width = height = colour = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": only 8-bit RGB and RGBA are read")
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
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


def main(argv):
    parser = argparse.ArgumentParser(prog="transform-check", description=__doc__.split("\n")[0])
    parser.add_argument("exercise", choices=sorted(EXERCISES))
    parser.add_argument("sources", nargs="+", metavar="SOURCE")
    parser.add_argument("--ticks", type=int, help="ticks to compare (400 for a grid)")
    parser.add_argument("--report", default="check-report",
                        help="the report folder (default: check-report)")
    parser.add_argument("--keep", action="store_true", help="keep the frames and traces")
    args = parser.parse_args(argv)
    ticks = args.ticks or EXERCISES[args.exercise][2]
    reference = reference_program(args.exercise)
    for source in args.sources:
        if not os.path.isfile(source):
            print("transform-check: %s: no such file" % source, file=sys.stderr)
            return 2
        if source.lower().endswith(".exe"):
            print("transform-check: %s: programs built for Windows are not checked; give the "
                  "sources" % source, file=sys.stderr)
            return 2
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
        width = max(len(r[0]) for r in rows)
        print()
        print("%-*s  %-7s  %s" % (width, "program", "verdict", "first difference"))
        for name, verdict, first in rows:
            print("%-*s  %-7s  %s" % (width, name, verdict, "" if verdict == "equal" else first))
    return worst


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

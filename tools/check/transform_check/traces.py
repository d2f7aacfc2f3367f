"""The layer's traces: each frame's drawing calls, the geometry they draw,
and the first place a student's calls part from the reference's."""

from __future__ import annotations

import re
from collections.abc import Sequence
from typing import NamedTuple, Optional

# The calls whose arguments are the picture's geometry.
DRAWING_CALLS = {
    "MoveToEx", "LineTo", "Polyline", "PolylineTo", "Polygon", "PolyBezier", "PolyBezierTo",
    "CloseFigure", "Rectangle", "Ellipse",
}
FRAME_ENDS = {"EndPaint", "ReleaseDC"}
# The calls whose last number is a count of points, not a coordinate.
COUNTED = {"Polyline", "PolylineTo", "Polygon", "PolyBezier", "PolyBezierTo"}

# How far apart two calls' points may be for the calls to be the same call
# of a slip of arithmetic.
SAME_ORDER_REACH = 2
# How an outline is drawn: as curves, or as straight pieces.
OUTLINE_KINDS = {"PolyBezier": "curves", "PolyBezierTo": "curves", "Polygon": "straight pieces",
                 "Polyline": "straight pieces", "PolylineTo": "straight pieces",
                 "LineTo": "straight pieces"}
CREATE_PEN = re.compile(r"^CreatePen\((\w+), (-?\d+), (0x[0-9A-Fa-f]+|\d+)\)")
CREATE_BRUSH = re.compile(r"^CreateSolidBrush\((0x[0-9A-Fa-f]+|\d+)\)")

CALL = re.compile(r"^([A-Za-z]+)\((.*)\)(?: -> .*)?$")

Point = tuple[int, int]
Segment = tuple[Point, Point]


class Call(NamedTuple):
    """One drawing call of a trace: its name, its arguments, its line without the result."""

    name: str
    args: str
    line: str


def trace_frames(path: str) -> list[list[Call]]:
    """The drawing calls of each frame in a trace, one list per EndPaint or ReleaseDC."""
    frames: list[list[Call]] = []
    current: list[Call] = []
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n").strip()
            m = CALL.match(line)
            if not m:
                continue
            name, args = m.group(1), m.group(2)
            if name in DRAWING_CALLS:
                current.append(Call(name, args, line.split(" -> ")[0]))
            elif name in FRAME_ENDS:
                frames.append(current)
                current = []
    return frames


def numbers(args: str) -> list[int]:
    """The call's geometry: its numbers after the device context."""
    parts = args.split(", ", 1)
    rest = parts[1] if len(parts) > 1 else ""
    return [int(v) for v in re.findall(r"-?\d+", re.sub(r"0x[0-9A-Fa-f]+", "", rest))]


def points_of(name: str, args: str) -> list[Point]:
    """The call's points, in order, without a point count."""
    values = numbers(args)
    if name in COUNTED:
        values = values[:-1]
    return [(values[i], values[i + 1]) for i in range(0, len(values) - 1, 2)]


def _sorted(a: Point, b: Point) -> Segment:
    return (a, b) if a <= b else (b, a)


def segments(calls: Sequence[Call]) -> list[Segment]:
    """The straight segments the calls draw, in order, each as a sorted pair of
    end points."""
    out: list[Segment] = []
    position: Point = (0, 0)
    for name, args, _ in calls:
        pts = points_of(name, args)
        if name == "MoveToEx" and pts:
            position = pts[0]
        elif name in ("LineTo", "PolylineTo"):
            for p in pts:
                out.append(_sorted(position, p))
                position = p
        elif name in ("Polyline", "Polygon"):
            chain = pts + (pts[:1] if name == "Polygon" else [])
            out += [_sorted(a, b) for a, b in zip(chain, chain[1:])]
        elif name == "Rectangle" and len(pts) == 2:
            (left, top), (right, bottom) = pts
            corners = [(left, top), (right - 1, top), (right - 1, bottom - 1),
                       (left, bottom - 1), (left, top)]
            out += [_sorted(a, b) for a, b in zip(corners, corners[1:])]
    return out


def outline_points(calls: Sequence[Call]) -> list[Point]:
    """The clover's outline as the points that define it: the start and the
    curves' control and end points, however the calls are split."""
    out: list[Point] = []
    position: Point = (0, 0)
    for name, args, _ in calls:
        pts = points_of(name, args)
        if name == "MoveToEx" and pts:
            position = pts[0]
        elif name in ("PolyBezier", "Polygon", "Polyline"):
            out += pts
        elif name in ("PolyBezierTo", "PolylineTo", "LineTo"):
            if not out:
                out.append(position)
            out += pts
        if pts and name != "MoveToEx":
            position = pts[-1]
    return out


def same_order(student: Sequence[Call], reference: Sequence[Call]) -> bool:
    """Whether the student makes the reference's calls in its order: the same
    names one for one, each call's points within SAME_ORDER_REACH of the
    reference's. Calls whose points are farther apart draw other things,
    and comparing them one by one would name a slip that is not one."""
    if [c.name for c in student] != [c.name for c in reference]:
        return False
    for s, r in zip(student, reference):
        sn, rn = numbers(s.args), numbers(r.args)
        if len(sn) != len(rn) or any(abs(a - b) > SAME_ORDER_REACH for a, b in zip(sn, rn)):
            return False
    return True


def first_call_difference(student: Sequence[Call], reference: Sequence[Call],
                          per_paint: bool) -> list[str]:
    """A few lines on the first differing drawing call or piece of geometry."""
    if same_order(student, reference):
        for s, r in zip(student, reference):
            if s.args != r.args and numbers(s.args) != numbers(r.args):
                return ["first differing call: %s" % s.line,
                        "      the reference's: %s" % r.line]
        return ["the drawing calls are the same; the difference is in the pens, brushes or "
                "how they draw"]
    if per_paint:
        kinds = [{OUTLINE_KINDS[c.name] for c in calls if c.name in OUTLINE_KINDS}
                 for calls in (student, reference)]
        if kinds[0] != kinds[1]:
            said = [" and ".join(sorted(k)) or "nothing" for k in kinds]
            names = ", ".join(sorted({c.name for c in student} - {"MoveToEx"}))
            return ["the outline is drawn as %s (%s), the reference's as %s: compared as "
                    "pictures only" % (said[0], names or "no calls", said[1])]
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
    lines = ["the calls differ from the reference's (%d calls against %d, not in its order): "
             "compared as segments" % (len(student), len(reference))]
    missing: Optional[Segment] = next((s for s in rs if s not in sset), None)
    extra: Optional[Segment] = next((s for s in ss if s not in rset), None)
    if missing:
        lines.append("first segment missing: (%d, %d)-(%d, %d), %d missing in all"
                     % (missing[0] + missing[1] + (len(rset - sset),)))
    if extra:
        lines.append("first segment not in the reference: (%d, %d)-(%d, %d), %d such in all"
                     % (extra[0] + extra[1] + (len(sset - rset),)))
    if not missing and not extra:
        lines.append("the same segments; the difference is in how they are drawn")
    return lines


class Tool(NamedTuple):
    """A pen or a brush a program made."""

    kind: str  # "pen" or "brush"
    colour: int  # 0xRRGGBB
    width: int  # a pen's width; 0 for a brush


def colour_of(colorref: int) -> int:
    """The platform's 0x00BBGGRR as 0xRRGGBB."""
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF)


def tools(lines: Sequence[str]) -> list[Tool]:
    """The pens and brushes a trace makes, each once, in order."""
    out: list[Tool] = []
    for line in lines:
        m = CREATE_PEN.match(line)
        tool = None
        if m:
            tool = Tool("pen", colour_of(int(m.group(3), 0)), int(m.group(2)))
        m = CREATE_BRUSH.match(line)
        if m:
            tool = Tool("brush", colour_of(int(m.group(1), 0)), 0)
        if tool and tool not in out:
            out.append(tool)
    return out

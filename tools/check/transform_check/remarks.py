"""Remarks on how a program runs that do not change its verdict: GDI
objects left at exit, paints much slower than the reference's, a loop that
never waits, drawing outside WM_PAINT. Each is read from the traces the
check has anyway (the start and first tick of each program, the end of its
fingerprint runs) and from how long its runs took."""

from __future__ import annotations

import re
from collections.abc import Sequence
from typing import Optional

from .traces import DRAWING_CALLS

# PeekMessageA calls in a row that find nothing, with no wait between, that
# make a loop that never waits.
BUSY_POLLS = 1000
# GDI objects left beyond the reference's that make a leak worth a remark: a
# pen or brush made once and not deleted is not one.
LEAK_SLACK = 10
# A program whose runs take this many times the reference's processor time,
# and at least SLOW_SECONDS more, paints much more slowly. Processor time,
# not time on the clock: a class checked side by side on a busy machine
# stretches every run's wall time, and a remark must not depend on that.
SLOW_FACTOR = 5
SLOW_SECONDS = 0.5
WAITS = ("GetMessageA", "GetMessageW", "WaitMessage", "Sleep", "MsgWaitForMultipleObjects")
RESULT = re.compile(r" -> (\w+)$")


def busy_polls(lines: Sequence[str]) -> int:
    """The longest run of PeekMessageA calls that found no message, with no
    wait between them."""
    longest = run = 0
    for line in lines:
        if line.startswith("PeekMessage"):
            m = RESULT.search(line)
            if m and m.group(1) == "0":
                run += 1
                longest = max(longest, run)
            else:
                run = 0
        elif line.startswith(WAITS):
            run = 0
    return longest


def drawing_outside_paint(lines: Sequence[str]) -> Optional[str]:
    """The first drawing call on the window's device context made outside
    BeginPaint and EndPaint (through GetDC), as its trace line; None when
    the program draws on the window only in its paints. Drawing on a memory
    context is not the window's."""
    window_dcs: set[str] = set()
    painting = 0
    for line in lines:
        if line.startswith(("BeginPaint -> ", "GetDC -> ")) or (
                line.startswith(("BeginPaint(", "GetDC(")) and " -> " in line):
            m = RESULT.search(line)
            if m and m.group(1) != "NULL":
                window_dcs.add(m.group(1))
        if line.startswith("BeginPaint"):
            painting = 1
        elif line.startswith("EndPaint"):
            painting = 0
        name = line.split("(", 1)[0]
        if name in DRAWING_CALLS and not painting:
            dc = line[len(name) + 1:].split(",", 1)[0].split(")", 1)[0]
            if dc in window_dcs:
                return line.split(" -> ")[0]
    return None


def remarks(student_start: Sequence[str], gdi_left: Optional[int],
            reference_gdi_left: Optional[int], seconds: float,
            reference_seconds: float) -> list[str]:
    """The remarks on a student's program, one line each. SECONDS and
    REFERENCE_SECONDS are the processor time of the two programs' runs of
    the same moments."""
    out = []
    if gdi_left and gdi_left > (reference_gdi_left or 0) + LEAK_SLACK:
        out.append("remark: %d GDI objects (pens, brushes, bitmaps) are left at exit, the "
                   "reference leaves %d: each one made in a paint or a tick needs its "
                   "DeleteObject" % (gdi_left, reference_gdi_left or 0))
    if seconds > SLOW_FACTOR * reference_seconds and seconds - reference_seconds > SLOW_SECONDS:
        out.append("remark: its frames take %.0f times the reference's processor time "
                   "(%.2f s against %.2f s for the same moments)"
                   % (seconds / max(reference_seconds, 1e-6), seconds, reference_seconds))
    polls = busy_polls(student_start)
    if polls >= BUSY_POLLS:
        out.append("remark: a loop that never waits: %d PeekMessage calls in a row found no "
                   "message, with no GetMessage, WaitMessage or Sleep between them (on the "
                   "platform it keeps a processor busy)" % polls)
    outside = drawing_outside_paint(student_start)
    if outside:
        out.append("remark: it draws on the window outside WM_PAINT (%s, through GetDC): what "
                   "it draws there is lost whenever the window is uncovered or resized unless "
                   "WM_PAINT draws it again" % outside)
    return out

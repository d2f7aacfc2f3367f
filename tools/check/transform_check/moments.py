"""The moments a check compares frames at, and each program's script that
shows its picture at every one of them, whatever its timer.

The reference's ticks define the moments: the first paint, every tick of
its timer, and the user's events (a resize after a third of the ticks, an
uncovering after two thirds), each at a time on the virtual clock. A
program is run on a script of its own: before each moment, as many of its
own timer's ticks as fall due by that time (none, one or several), or the
event, and then the picture it shows. A program whose timer runs twice as
fast shows at each moment the picture of twice the reference's ticks, and
differs; one whose timer is the reference's runs tick for tick.
`ticks 0` at the start lets a program that was not made to paint at once
(no UpdateWindow) handle its first paint, so that the first picture
compared is the first it presents.
"""

from __future__ import annotations

import re
from collections.abc import Callable, Sequence
from typing import NamedTuple

from .exercises import Exercise, Size

# The platform's shortest timer period: a shorter one is raised to it.
SHORTEST_PERIOD = 10
# The file a capture run traces its traced frame's steps into, in its folder.
TRACED = "t"
SET_TIMER = re.compile(r"^SetTimer\((\w+), (\w+), (\d+), [^)]*\)(?: -> (\w+))?")


class Moment(NamedTuple):
    """A moment frames are compared at."""

    time: int  # ms on the virtual clock from the start
    tick: int  # the reference's ticks by then
    step: str  # "start", "tick", or the event's step ("resize W H", "expose")


def moments(exercise: Exercise, size: Size, ticks: int) -> list[Moment]:
    """The moments of a check at SIZE over TICKS of the reference's ticks."""
    period = exercise.timer_ms
    third = max(1, ticks // 3)
    resized = (max(1, size[0] - 40), max(1, size[1] - 30))
    out = [Moment(0, 0, "start")]
    for tick in range(1, ticks + 1):
        out.append(Moment(tick * period, tick, "tick"))
        if tick == third:
            out.append(Moment(tick * period, tick, "resize %d %d" % resized))
        if tick == 2 * third:
            out.append(Moment(tick * period, tick, "expose"))
    return out


def timer_periods(trace_lines: Sequence[str]) -> list[int]:
    """The periods of the timers a trace sets, in the order they were set (a
    timer set again keeps its place, with its new period). A timer killed
    stays: the trace of a start ends with the window closed, where a
    program kills its timers."""
    timers: dict[tuple[str, str], int] = {}
    for line in trace_lines:
        m = SET_TIMER.match(line)
        if m and m.group(4) not in ("0", "NULL"):
            timers[(m.group(1), m.group(2))] = max(SHORTEST_PERIOD, int(m.group(3)))
    return list(timers.values())


def steps_to(points: Sequence[Moment], periods: Sequence[int]) -> list[list[str]]:
    """For each moment, the steps that bring a program whose timers have
    PERIODS to it from the moment before. Several timers tick in order of
    their due times, so by time T a program has had the sum over its timers
    of T // period ticks. A program with no timer (one that polls
    PeekMessageA and reads GetTickCount, or draws once) is run to each
    moment's time on its clock instead (`until T`), and shows what it drew
    by then."""
    out: list[list[str]] = []
    done = 0
    for moment in points:
        if moment.step == "start":
            out.append(["ticks 0"])
        elif moment.step == "tick" and not periods:
            out.append(["until %d" % moment.time])
        elif moment.step == "tick":
            due = sum(moment.time // p for p in periods)
            out.append(["ticks %d" % (due - done)] if due > done else [])
            done = max(done, due)
        else:
            out.append([moment.step])
    return out


def fingerprint_script(steps: Sequence[Sequence[str]], path: str) -> list[str]:
    """The script that fingerprints the picture at every moment into PATH."""
    script: list[str] = []
    for before in steps:
        script += list(before) + ["fingerprint " + path]
    return script


def capture_script(steps: Sequence[Sequence[str]], wanted: Sequence[int], traced: int,
                   at_wanted: Callable[[int], list[str]] = lambda i: ["capture %d" % i],
                   captured: Sequence[int] = ()) -> list[str]:
    """The script that captures the picture at each WANTED moment as the PNG
    file N (its moment's number, in the folder the program runs in), or
    takes the steps AT_WANTED gives there instead, capturing those moments
    of CAPTURED besides, and traces the steps to moment TRACED alone into
    the file t there (from the last moment before it that has steps; the
    run's own trace, from its start, when that is the first). It ends after
    the last wanted moment. The names are short so that a script of
    thousands of captures still fits in the program's environment."""
    script: list[str] = []
    wanted_set = set(wanted)
    # A moment that brings no step shows the frame of the last that did.
    start = traced
    while start > 0 and not steps[start]:
        start -= 1
    for index in range(max(wanted) + 1):
        if index == start and index:
            script.append("trace " + TRACED)
        script += steps[index]
        if index in wanted_set:
            script += at_wanted(index)
        if index in captured:
            script.append("capture %d" % index)
        if index == traced:
            script.append("trace /dev/null")
    return merged(script)


def merged(script: Sequence[str]) -> list[str]:
    """Runs of `ticks N` as one step, and of `until T` as the last of them,
    so that a long prefix costs one step."""
    out: list[str] = []
    for step in script:
        m = re.fullmatch(r"ticks (\d+)", step)
        if m and out and re.fullmatch(r"ticks \d+", out[-1]):
            out[-1] = "ticks %d" % (int(out[-1].split()[1]) + int(m.group(1)))
        elif step.startswith("until ") and out and out[-1].startswith("until "):
            out[-1] = step
        else:
            out.append(step)
    return out


def moment_name(moment: Moment, index: int) -> str:
    """Frame INDEX, the picture at MOMENT, as the verdict names it."""
    if moment.step == "start":
        return "frame 0 (the first paint)"
    if moment.step == "tick":
        return "frame %d (after tick %d)" % (index, moment.tick)
    if moment.step.startswith("resize"):
        return "frame %d (resized to %s x %s at tick %d)" % (
            (index,) + tuple(moment.step.split()[1:]) + (moment.tick,))
    return "frame %d (uncovered at tick %d)" % (index, moment.tick)

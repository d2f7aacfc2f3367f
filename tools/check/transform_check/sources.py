"""The check of a student's sources: built on the layer, run beside the
reference at each of the exercise's sizes, compared frame by frame."""

from __future__ import annotations

import os
import re
import shutil
from collections.abc import Sequence
from typing import Optional

from . import png
from .build import build
from .driver import Context, Job, Outcome
from .exercises import Exercise, Size
from .pictures import pixel_difference
from .report import VERDICTS, Shown, frame_name
from .run import Runs, steps_for
from .traces import first_call_difference

# How far behind, in paints, a student's paint may show the reference's, in
# the order they are tried.
LAGS = (1, 2, 3, 4, -1, -2)
SUMMARY_STARTS = ("first", "the clover", "does not", "the student", "calls the")
ELLIPSE_NOTE = ("note: the program calls Ellipse, which the layer draws by its own rule "
                "(the platform's outline pixels are not publicly described): where an "
                "ellipse differs, it may be the layer and not the program")


def grouped(sources: Sequence[str]) -> list[Job]:
    """The sources as one program a folder, in the order the folders come."""
    groups: dict[str, list[str]] = {}
    for source in sources:
        groups.setdefault(os.path.dirname(os.path.abspath(source)), []).append(source)
    return [Job(os.path.basename(folder), os.path.basename(folder), files)
            for folder, files in groups.items()]


def offsets(student: Sequence[str], reference: Sequence[str],
            start: int) -> list[tuple[int, Optional[int]]]:
    """For the frames from START on (their fingerprints): which reference
    frame each student frame equals, as the number of frames it lags behind
    (None: none near)."""
    lags: list[tuple[int, Optional[int]]] = []
    for j in range(start, len(student)):
        lag = None
        for d in LAGS:
            if 0 <= j - d < len(reference) and student[j] == reference[j - d]:
                lag = d
                break
        lags.append((j, lag))
    return lags


def lag_line(lags: Sequence[tuple[int, Optional[int]]]) -> Optional[str]:
    """The line that says a clover turns per tick, when at least half the
    paints from the first differing one lag behind the reference's."""
    lagging = [(j, d) for j, d in lags if d]
    if not lagging or len(lagging) < len(lags) // 2:
        return None
    changes, before = [], None
    for j, d in lagging:
        if d != before:
            changes.append("%d from paint %d" % (d, j + 1))
            before = d
    return ("  the clover turns per tick instead of per paint: the student's paint N "
            "shows the reference's paint N-d, d = " + ", ".join(changes) +
            " (the first paint, the resize's and the expose's did not turn it)")


def check_size(runs: Runs, student: str, reference: str, exercise: Exercise, size: Size,
               ticks: int, work: str, report: str) -> tuple[bool, list[str], Optional[Shown]]:
    """(equal, the verdict's lines, the pictures to show) at one size."""
    per_paint = exercise.per_paint
    steps = steps_for(exercise, size, ticks)
    tag = "%dx%d" % size
    folder = os.path.join(work, tag)
    sframes = runs.fingerprints(student, size, steps)
    rframes = runs.fingerprints(reference, size, steps)
    unit = "paint" if per_paint else "frame"
    first = next((i for i, (s, r) in enumerate(zip(sframes, rframes)) if s != r), None)
    if first is None and len(sframes) == len(rframes):
        return True, ["%s: equal over all %d %ss" % (tag, len(rframes), unit)], None
    if first is None:
        return False, ["%s: the student's program gave %d %ss, the reference %d"
                       % (tag, len(sframes), unit, len(rframes))], None
    # Both again as far as that frame, for its pictures and its calls.
    student_again = runs.submit(runs.traced_frame, student, exercise, size, steps, first,
                                os.path.join(folder, "student"), "student's program")
    rpicture, rdraw = runs.traced_frame(reference, exercise, size, steps, first,
                                        os.path.join(folder, "reference"), "reference")
    spicture, sdraw = student_again.result()
    count, diff = pixel_difference(png.read(spicture), png.read(rpicture))
    what = frame_name(exercise, first)
    lines = ["%s: differs from %s on: %d pixels differ" % (tag, what, count)]
    if per_paint:
        lagging = lag_line(offsets(sframes, rframes, first))
        if lagging:
            lines.append(lagging)
    lines += ["  " + line for line in first_call_difference(sdraw, rdraw, per_paint)]
    shown = None
    if report:
        os.makedirs(report, exist_ok=True)
        names = ["%s-student.png" % tag, "%s-reference.png" % tag, "%s-diff.png" % tag]
        shutil.copy(spicture, os.path.join(report, names[0]))
        shutil.copy(rpicture, os.path.join(report, names[1]))
        png.write(os.path.join(report, names[2]), diff)
        shown = Shown(tag, what, names)
    return False, lines, shown


class SourcesRoute:
    """The driver's route for students' sources, one program a folder."""

    kept = "frames and traces"

    def check(self, ctx: Context, job: Job, report: str, work: str) -> Outcome:
        """Builds the sources and compares their program at each size."""
        ticks = ctx.ticks or ctx.exercise.ticks
        ctx.runs.reference_ahead(ctx.reference, ctx.exercise, ticks)
        program = build(job.inputs, work, ctx.home, ctx.environ)
        ctx.runs.fingerprints_ahead(program, ctx.exercise, ticks, work, "student's program")
        lines, shown, equal = [], [], True
        text = ""
        for source in job.inputs:
            with open(source, errors="replace") as f:
                text += f.read()
        for size in ctx.exercise.sizes:
            same, size_lines, picture = check_size(ctx.runs, program, ctx.reference,
                                                   ctx.exercise, size, ticks, work, report)
            equal = equal and same
            lines += size_lines
            if picture:
                shown.append(picture)
        if re.search(r"\bEllipse\s*\(", text):
            lines.append(ELLIPSE_NOTE)
        return Outcome(0 if equal else 1, lines, shown)

    def verdict(self, ctx: Context, code: int) -> str:
        return VERDICTS[code]

    def heading(self, job: Job, verdict: str, elapsed: float, batch: bool) -> str:
        if batch:
            return "== %s: %s" % (job.name, verdict)
        return "%s: %s (%.1f s)" % (" ".join(job.inputs), verdict, elapsed)

    def indent(self, batch: bool) -> str:
        return "  " if batch else ""

    def summary(self, lines: Sequence[str]) -> str:
        return next((line.strip() for line in lines
                     if line.strip().startswith(SUMMARY_STARTS)), lines[0])

    def done(self) -> None:
        pass

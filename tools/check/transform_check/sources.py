"""The check of a student's sources: built on the layer, run beside the
reference at each of the exercise's sizes, the pictures compared at the
same moments, and each differing frame judged under the tolerance."""

from __future__ import annotations

import concurrent.futures
import os
import re
from collections.abc import Sequence
from typing import NamedTuple, Optional

from . import overview
from .build import build
from .driver import Context, Job, Outcome
from .exercises import Exercise, Size
from .figures import Facts, SizeFigures
from .moments import Moment, moment_name, moments, timer_periods
from .remarks import remarks
from .report import EQUIVALENT, EXACT, FAILS, NOT_JUDGED, Shown, colour_name, verdict_word, write_pictures
from .run import REFERENCE, Fingerprints, Runs
from .tolerance import FAR_PIXELS
from .traces import Call, Tool, first_call_difference, tools

# How far behind, in frames, a student's frame may show the reference's, in
# the order they are tried.
LAGS = (1, 2, 3, 4, -1, -2)
# The lines a batch's table shows of a program's, the first kind found first.
SUMMARY_STARTS = ("does not", "calls the", "the student's timer", "the clover turns",
                  "the student's pictures", "colour",
                  "first differing", "first segment", "the student", "the outline",
                  "the drawing", "the pixels")
POLLING_NOTE = ("note: the program sets no timer and polls PeekMessageA: it was run to each "
                "moment's time on the virtual clock (an empty PeekMessageA moves it on 1 ms, "
                "Sleep by its time) and its picture then compared")
NO_TIMER_NOTE = ("note: the program sets no timer: it was run to each moment's time on the "
                 "virtual clock and its picture then compared")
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
    frames from the first differing one lag behind the reference's."""
    lagging = [(j, d) for j, d in lags if d]
    if not lagging or len(lagging) < len(lags) // 2:
        return None
    changes, before = [], None
    for j, d in lagging:
        if d != before:
            changes.append("%d from frame %d" % (d, j))
            before = d
    return ("  the clover turns per tick instead of per paint: the student's frame N "
            "shows the reference's frame N-d, d = " + ", ".join(changes) +
            " (the first paint, the resize's and the expose's did not turn it)")


def pace_line(student: Sequence[str], reference: Sequence[str],
              points: Sequence[Moment]) -> Optional[str]:
    """The line that says a grid's pictures move at another pace than the
    reference's: up to the first event, the student's frame after tick N
    equals the reference's after tick rN, r the same for all (within a
    tick), for ten frames at least and half of those up to the last found.
    None when they do not, or r is 1."""
    first_event = next((i for i, m in enumerate(points) if m.step not in ("start", "tick")),
                       len(points))
    ticks_of = {}
    for i in range(min(first_event, len(reference))):
        ticks_of.setdefault(reference[i], points[i].tick)
    pairs = [(points[j].tick, ticks_of[student[j]])
             for j in range(1, min(first_event, len(student))) if student[j] in ticks_of]
    # A faster pace runs out of the reference's frames sooner: half of the
    # frames up to the last one found must be found.
    if len(pairs) < 10 or 2 * len(pairs) < pairs[-1][0]:
        return None
    last_tick, last_theirs = pairs[-1]
    pace = last_theirs / last_tick
    if abs(pace - 1) < 0.05 or any(abs(theirs - pace * tick) > 1 for tick, theirs in pairs):
        return None
    return ("  the student's pictures move %.3g times as fast as the reference's: its frame "
            "after tick N shows the reference's after tick %.3gN (%d of its frames before the "
            "resize)" % (pace, pace, len(pairs)))


def period_line(student: Sequence[int], reference: Sequence[int]) -> Optional[str]:
    """The line that names both programs' timers when they differ."""
    if sorted(student) == sorted(reference):
        return None

    def named(periods: Sequence[int]) -> str:
        return " and ".join("%d ms" % p for p in periods) if periods else "no timer"
    return ("the student's timer: %s (SetTimer), the reference's: %s; frames are compared at "
            "the reference's ticks" % (named(student), named(reference)))


class SizeCheck(NamedTuple):
    """The frames of one size compared: its verdict's word and lines."""

    word: str  # EXACT, EQUIVALENT or "differs"
    lines: list[str]
    shown: Optional[Shown]
    figures: SizeFigures


def tools_line(who: str, made: Sequence[Tool]) -> str:
    """The pens and brushes a program made, named."""
    if not made:
        return "%s: no pens or brushes of its own (the stock ones)" % who
    return "%s: %s" % (who, ", ".join(
        ("pen %s width %d" % (colour_name(t.colour), t.width)) if t.kind == "pen"
        else "brush %s" % colour_name(t.colour) for t in made))


class SizeJob(NamedTuple):
    """What comparing one size needs."""

    runs: Runs
    exercise: Exercise
    size: Size
    points: list[Moment]
    student: str
    reference: str
    periods: list[int]  # the student's timers
    reference_periods: list[int]
    student_tools: list[Tool]
    reference_tools: list[Tool]
    work: str
    report: str


def check_size(job: SizeJob, sprints: Fingerprints, rprints: Fingerprints) -> SizeCheck:
    """The frames of one size: exact, within the tolerance, or beyond it."""
    from . import tolerance
    tag = "%dx%d" % job.size
    sframes, rframes = sprints.lines, rprints.lines
    total = len(rframes)
    resized = next((i for i, p in enumerate(job.points) if p.step.startswith("resize")), total)
    differing = [i for i, (s, r) in enumerate(zip(sframes, rframes)) if s != r]
    if not differing and len(sframes) == total:
        return SizeCheck(EXACT, ["%s: exact over all %d frames" % (tag, total)], None,
                         SizeFigures(tag, total, 0, 0, 0))
    if not differing:
        return SizeCheck("differs", ["%s: the student's program gave %d frames, the reference %d"
                                     % (tag, len(sframes), total)], None,
                         SizeFigures(tag, total, total, total, total - resized))
    folder = os.path.join(job.work, tag)
    runs = job.runs
    traced = differing[0]

    def both(wanted: Sequence[int], traced: int, name: str) -> tuple[
            tuple[dict[int, str], list[Call]], tuple[dict[int, str], list[Call]]]:
        student = runs.submit(runs.captured, job.student, job.size, job.points, job.periods,
                              wanted, traced, os.path.join(folder, name, "student"),
                              "student's program")
        reference = runs.captured(job.reference, job.size, job.points, job.reference_periods,
                                  wanted, traced, os.path.join(folder, name, REFERENCE),
                                  REFERENCE)
        return student.result(), reference
    spaths, rpaths, scalls, rcalls, lines = runs.judged(
        job.student, job.reference, job.size, job.points, job.periods, job.reference_periods,
        differing, traced, os.path.join(folder, "differing"))
    judged = {i: tolerance.parsed(lines[i]) for i in differing}
    beyond = [i for i in differing if not judged[i].equivalent]
    worst = max(differing, key=lambda i: judged[i].count)
    first = beyond[0] if beyond else differing[0]
    captured = traced  # the one frame the judging runs kept as pictures
    if beyond and first != traced:
        (spaths, scalls), (rpaths, rcalls) = both([first], first, "first")
        captured = first
    what = moment_name(job.points[first], first)
    j = judged[first]
    worst_name = moment_name(job.points[worst], worst)
    counts = "at most %d pixels in a frame (%s)" % (judged[worst].count, worst_name)
    thumbnail = ""
    if job.report:
        wpaths, wrpaths = spaths, rpaths
        if worst != captured:
            (wpaths, _), (wrpaths, _) = both([worst], worst, "worst")
        thumbnail = overview.write_thumbnail(job.report, tag, wpaths[worst], wrpaths[worst])
    figures = SizeFigures(tag, total, len(differing), len(beyond),
                          sum(1 for i in beyond if i >= resized), worst, worst_name,
                          judged[worst].count, thumbnail)
    if not beyond:
        lines = ["%s: equivalent: %d of %d frames differ, each within the tolerance; %s"
                 % (tag, len(differing), total, counts)]
        return SizeCheck(EQUIVALENT, lines, None, figures)
    lines = ["%s: differs: %d of %d frames beyond the tolerance (%d differ); the first: %s, "
             "%d pixels differ; %s" % (tag, len(beyond), total, len(differing), what, j.count,
                                       counts)]
    lines += ["  " + line for line in why(j, job.student_tools, job.reference_tools)]
    if job.exercise.per_paint:
        lagging = lag_line(offsets(sframes, rframes, first))
        if lagging:
            lines.append(lagging)
    else:
        paced = pace_line(sframes, rframes, job.points)
        if paced:
            lines.append(paced)
    call_lines = first_call_difference(scalls, rcalls, job.exercise.per_paint)
    lines += ["  " + line for line in call_lines]
    if j.amounts or any("pens, brushes" in line for line in call_lines):
        lines.append("  " + tools_line("the student's pens and brushes", job.student_tools))
        lines.append("  " + tools_line("      the reference's", job.reference_tools))
    shown = None
    if job.report:
        shown = write_pictures(job.report, tag, what, spaths[first], rpaths[first], j)
    return SizeCheck("differs", lines, shown, figures)


def why(j: object, student_tools: Sequence[Tool], reference_tools: Sequence[Tool]) -> list[str]:
    """Why a frame is beyond the tolerance, and where."""
    from .tolerance import Judgement
    assert isinstance(j, Judgement)
    if j.sizes:
        (sw, sh), (rw, rh) = j.sizes
        return ["the student's frame is %d x %d, the reference's %d x %d" % (sw, sh, rw, rh)]
    out = []
    if j.box:
        out.append("the pixels differ within (%d, %d)-(%d, %d); the first at (%d, %d)"
                   % (j.box + j.first))
    if j.far > FAR_PIXELS:
        out.append("%d pixels have no pixel of their colour within two pixels in the other "
                   "frame, the first at (%d, %d)" % ((j.far,) + j.far_at))
    elif j.loose > j.loose_limit:
        out.append("%d pixels have no pixel of their colour within one pixel in the other "
                   "frame (%d may), the first at (%d, %d)" % ((j.loose, j.loose_limit) + j.far_at))
    for a in j.amounts:
        share = ("%+.0f%%" % (100.0 * (a.student - a.reference) / a.reference) if a.reference
                 else "a colour the reference does not show")
        out.append("colour %s: %d pixels, the reference's %d (%s)"
                   % (colour_name(a.colour, student_tools, reference_tools), a.student,
                      a.reference, share))
    return out


class SourcesRoute:
    """The driver's route for students' sources, one program a folder."""

    kept = "frames and traces"
    parallel = True  # programs of a batch may be checked side by side

    def check(self, ctx: Context, job: Job, report: str, work: str) -> Outcome:
        """Builds the sources and compares their program at each size."""
        exercise, runs = ctx.exercise, ctx.runs
        ticks = ctx.ticks or exercise.ticks
        runs.reference_ahead(ctx.reference, exercise, ticks)
        program = build(job.inputs, work, ctx.home, ctx.environ, runs.launcher)
        try:
            return self._compared(ctx, job, report, work, program)
        finally:
            # Runs a failure left going end with the program's check.
            runs.launcher.end(work)

    def _compared(self, ctx: Context, job: Job, report: str, work: str,
                  program: str) -> Outcome:
        """The student's PROGRAM compared with the reference at each size."""
        exercise, runs = ctx.exercise, ctx.runs
        ticks = ctx.ticks or exercise.ticks
        label = "student's program"
        start = runs.probe_ahead(program, exercise.sizes[0], work, label)
        points = {size: moments(exercise, size, ticks) for size in exercise.sizes}
        # The student's runs start on the reference's timer, beside the
        # trace that tells its own, and run again if it has another.
        assumed = [exercise.timer_ms]
        for size in exercise.sizes:
            runs.fingerprints_ahead(program, size, points[size], assumed, work, label)
        start_lines = start.result()
        # A program with no timer (one that polls) runs to each moment's time.
        periods = timer_periods(start_lines)
        if sorted(periods) != assumed:
            for size in exercise.sizes:
                runs.fingerprints_ahead(program, size, points[size], periods, work, label)
        reference_start = runs.probe_ahead(ctx.reference, exercise.sizes[0], "", REFERENCE)
        reference_lines = reference_start.result()
        reference_periods = timer_periods(reference_lines) or assumed
        student_tools, reference_tools = tools(start_lines), tools(reference_lines)
        lines, shown, words, figures = [], [], [], []
        timers = None if not periods else period_line(periods, reference_periods)
        seconds = reference_seconds = 0.0
        gdi_left = reference_gdi_left = 0
        prints = {}
        for size in exercise.sizes:
            prints[size] = (runs.fingerprints(program, size, periods),
                            runs.fingerprints(ctx.reference, size, assumed))
        jobs = {}
        for size in exercise.sizes:
            sprints, rprints = prints[size]
            seconds += sprints.cpu_seconds
            reference_seconds += rprints.cpu_seconds
            gdi_left = max(gdi_left, sprints.gdi_left or 0)
            reference_gdi_left = max(reference_gdi_left, rprints.gdi_left or 0)
            jobs[size] = SizeJob(runs, exercise, size, points[size], program, ctx.reference,
                                 periods, assumed, student_tools, reference_tools, work, report)
        # The sizes are judged side by side, each its two runs one after the
        # other (the student's judges against the reference's frames).
        with concurrent.futures.ThreadPoolExecutor(len(exercise.sizes)) as pool:
            futures = [pool.submit(check_size, jobs[size], *prints[size])
                       for size in exercise.sizes]
            checks = [future.result() for future in futures]
        for checked in checks:
            words.append(checked.word)
            figures.append(checked.figures)
            lines += checked.lines
            if checked.shown:
                shown.append(checked.shown)
        if timers:
            lines.insert(0, timers)
        if not periods:
            lines.append(POLLING_NOTE if any(line.startswith("PeekMessageA(")
                                             for line in start_lines) else NO_TIMER_NOTE)
        text = ""
        for source in job.inputs:
            with open(source, errors="replace") as f:
                text += f.read()
        if re.search(r"\bEllipse\s*\(", text):
            lines.append(ELLIPSE_NOTE)
        remarked = remarks(start_lines, gdi_left, reference_gdi_left, seconds, reference_seconds)
        lines += remarked
        word = verdict_word(words)
        facts = Facts(figures, timer_periods(start_lines), reference_periods, remarked)
        return Outcome(0 if word in (EXACT, EQUIVALENT) else 1, lines, shown, word, facts)

    def verdict(self, ctx: Context, code: int) -> str:
        return {0: EXACT, 1: FAILS, 2: NOT_JUDGED}[code]

    def heading(self, job: Job, verdict: str, elapsed: float, batch: bool) -> str:
        if batch:
            return "== %s: %s" % (job.name, verdict)
        return "%s: %s (%.1f s)" % (" ".join(job.inputs), verdict, elapsed)

    def indent(self, batch: bool) -> str:
        return "  " if batch else ""

    def summary(self, lines: Sequence[str]) -> str:
        for start in SUMMARY_STARTS:
            for line in lines:
                if line.strip().startswith(start):
                    return line.strip()
        return lines[0]

    def done(self) -> None:
        pass

"""A class's programs checked side by side: --jobs of them at once, the
reference run once for all, each program's verdict printed in the order
given as soon as those before it are done, a progress line for each that
finishes, the table, and the results files a grade book reads.

The programs of a batch share one Runs (its pool and the reference's
fingerprints), so a program checked beside others gets the verdict it gets
alone: its runs are the same processes on the same scripts, and only the
time they take changes."""

from __future__ import annotations

import concurrent.futures
import os
import shutil
import sys
import tempfile
import time
from collections.abc import Sequence
from dataclasses import dataclass
from typing import Optional, TextIO

from . import overview, results
from .course import Course, scored
from .driver import Context, Job, Outcome, Route
from .failure import FAILED, Failure
from .report import FAILS, Row, print_table, write_html
from .run import gone


@dataclass(frozen=True)
class Options:
    """What the command line asks of a batch besides its checks."""

    jobs: int  # programs checked at once
    course: Course
    json: Optional[str] = None  # --json FILE
    csv: Optional[str] = None  # --csv FILE
    gradescope: Optional[str] = None  # --gradescope FILE


@dataclass(frozen=True)
class Checked:
    """One program's check, done: what is printed of it and its result."""

    job: Job
    outcome: Outcome
    verdict: str
    seconds: float
    report: str  # its report folder
    kept: str  # its work folder, when --keep keeps it


def check_one(ctx: Context, route: Route, job: Job, report: str) -> Checked:
    """One program checked into its report folder, however its check ends."""
    work = tempfile.mkdtemp(prefix="transform-check-")
    started = time.monotonic()
    try:
        outcome = route.check(ctx, job, report, work)
    except Failure as failure:
        outcome = Outcome(failure.code, str(failure).splitlines())
    except OSError as error:
        # Files the program's runs left that it removed or spoiled: its
        # own doing, so it fails, and a batch goes on.
        outcome = Outcome(FAILED, [str(gone("program", error))], word=FAILS)
    finally:
        route.done()
        if not ctx.keep:
            shutil.rmtree(work, ignore_errors=True)
    seconds = time.monotonic() - started
    verdict = outcome.word or route.verdict(ctx, outcome.code)
    if report:
        write_html(report, ctx.exercise.name, job.inputs, verdict, outcome.lines, outcome.shown)
    return Checked(job, outcome, verdict, seconds, report, work if ctx.keep else "")


class Progress:
    """A line for each program that finishes, on standard error: on a
    terminal one counter rewritten in place, in a log a line each."""

    def __init__(self, total: int, stream: TextIO = sys.stderr) -> None:
        self.total, self.done, self.stream = total, 0, stream
        self.tty = stream.isatty()

    def finished(self, checked: Checked) -> None:
        self.done += 1
        line = "[%d/%d] %s: %s (%.1f s)" % (self.done, self.total, checked.job.name,
                                            checked.verdict, checked.seconds)
        if self.tty:
            print("\r\033[K" + line, end="", file=self.stream, flush=True)
        else:
            print("transform-check: " + line, file=self.stream, flush=True)

    def clear(self) -> None:
        """Clears the counter before other lines are printed on the terminal."""
        if self.tty and self.done:
            print("\r\033[K", end="", file=self.stream, flush=True)


def printed(ctx: Context, route: Route, checked: Checked, batch: bool) -> None:
    """A program's heading and verdict's lines, on standard output."""
    if checked.kept:
        print("%s kept in %s" % (route.kept, checked.kept))
    print(route.heading(checked.job, checked.verdict, checked.seconds, batch))
    for line in checked.outcome.lines:
        print(route.indent(batch) + line)
    if checked.outcome.code:
        print("report: " + os.path.join(checked.report, "index.html"))


def result_of(ctx: Context, route: Route, options: Options, checked: Checked) -> results.Result:
    """A checked program's result, its points from the course."""
    outcome = checked.outcome
    scores = scored(options.course.of(ctx.exercise.name), checked.verdict, outcome.facts)
    return results.result_of(
        checked.job.name, checked.job.inputs, ctx.exercise.name, checked.verdict, outcome.code,
        outcome.lines, outcome.facts, route.summary(outcome.lines) if outcome.lines else "",
        scores, checked.seconds, checked.job.folder)


def unique_folders(jobs: Sequence[Job]) -> list[Job]:
    """The jobs with report folders of their own: a second folder of one
    name (a/student and b/student) reports into student-2, and so on."""
    seen: set[str] = set()
    out = []
    for job in jobs:
        folder, n = job.folder, 1
        while folder in seen or folder == "index.html":
            n += 1
            folder = "%s-%d" % (job.folder, n)
        seen.add(folder)
        out.append(job._replace(folder=folder))
    return out


def drive(ctx: Context, route: Route, jobs: Sequence[Job], options: Options) -> int:
    """Checks every program, OPTIONS.jobs at once, and prints each verdict
    in the order given; the worst exit code."""
    batch = len(jobs) > 1
    jobs = unique_folders(jobs)
    # The report folder is the check's, emptied (cli); in a batch a
    # subfolder a program.
    reports = [os.path.join(ctx.report, job.folder) if batch else ctx.report for job in jobs]
    at_once = max(1, min(options.jobs, len(jobs))) if getattr(route, "parallel", False) else 1
    if at_once > 1:
        # Started here, before the programs' checks, so that they find the
        # reference's runs under way and none starts them a second time.
        ctx.runs.reference_ahead(ctx.reference, ctx.exercise, ctx.ticks or ctx.exercise.ticks)
    progress = Progress(len(jobs)) if batch else None
    done: list[Optional[Checked]] = [None] * len(jobs)
    shown = 0
    with concurrent.futures.ThreadPoolExecutor(at_once) as pool:
        futures = {pool.submit(check_one, ctx, route, job, report): i
                   for i, (job, report) in enumerate(zip(jobs, reports))}
        for future in concurrent.futures.as_completed(futures):
            i = futures[future]
            done[i] = future.result()
            if progress:
                progress.finished(done[i])
            while shown < len(jobs) and done[shown] is not None:
                if progress:
                    progress.clear()
                printed(ctx, route, done[shown], batch)  # type: ignore[arg-type]
                shown += 1
            sys.stdout.flush()
    if progress:
        progress.clear()
    checked = [c for c in done if c is not None]
    made = [result_of(ctx, route, options, c) for c in checked]
    if batch:
        print_table([Row(r.program, r.verdict, r.first_difference,
                         "%g/%g" % (r.points, r.max_points), r.seconds) for r in made])
        overview.write_class_page(ctx.report, ctx.exercise.name, made)
        print("report: " + os.path.join(ctx.report, "index.html"))
    if options.json:
        results.write_json(options.json, ctx.exercise.name, options.course.source, made)
    if options.csv:
        results.write_csv(options.csv, made)
    if options.gradescope:
        results.write_gradescope(options.gradescope, made)
    return max(c.outcome.code for c in checked)

"""A class's programs checked side by side: --jobs of them at once, the
reference run once for all, each program's verdict printed in the order
given as soon as those before it are done, a progress line for each that
finishes, the table, and the results files a grade book reads.

Side by side, each program is checked in a worker process of its own
(judging frames is Python's work, which threads of one process would take
in turn), on runs of its own that are handed the reference's start and
fingerprints, run once here before the workers start. A program checked
beside others so gets the verdict it gets alone: its runs are the same
processes on the same scripts, and only the time they take changes. One
at a time, the programs are checked here, in turn."""

from __future__ import annotations

import concurrent.futures
import concurrent.futures.process
import dataclasses
import multiprocessing
import os
import shutil
import signal
import sys
import tempfile
import threading
import time
from collections.abc import Sequence
from dataclasses import dataclass
from typing import Optional, TextIO

from . import overview, results
from .course import Course, scored
from .driver import Context, Job, Outcome, Route
from .exercises import Size
from .failure import FAILED, Failure
from .report import FAILS, Row, print_table, write_html
from .run import REFERENCE, Fingerprints, Runs, gone

Given = concurrent.futures.Future


def _done(value: object) -> Given:
    """A future that holds VALUE, or raises it when it is an exception."""
    future: Given = concurrent.futures.Future()
    if isinstance(value, BaseException):
        future.set_exception(value)
    else:
        future.set_result(value)
    return future


@dataclass(frozen=True)
class Reference:
    """The reference's runs a batch shares with its workers: the trace of its
    start and its fingerprints at each size, or the error each ended with."""

    program: str
    start: object  # list[str], or the Failure
    prints: dict[tuple[Size, tuple[int, ...]], object]  # Fingerprints, or the Failure


def reference_of(ctx: Context) -> Reference:
    """The reference's runs, on the batch's own Runs, once they are done."""
    exercise = ctx.exercise
    ctx.runs.reference_ahead(ctx.reference, exercise, ctx.ticks or exercise.ticks)

    def outcome(future: Given) -> object:
        try:
            return future.result()
        except Exception as error:
            return error
    start = outcome(ctx.runs.probe_ahead(ctx.reference, exercise.sizes[0], "", REFERENCE))
    periods = (exercise.timer_ms,)
    prints = {(size, periods): outcome(ctx.runs.submit(ctx.runs.fingerprints, ctx.reference,
                                                       size, list(periods)))
              for size in exercise.sizes}
    return Reference(ctx.reference, start, prints)


class GivenReference(Runs):
    """A worker's runs: the reference's start and fingerprints are the
    batch's, the rest its own."""

    def __init__(self, environ: dict[str, str], reference: Reference) -> None:
        super().__init__(environ)
        self._given = reference

    def reference_ahead(self, reference: str, exercise: object, ticks: int) -> None:
        pass

    def probe_ahead(self, program: str, size: Size, folder: str, label: str) -> Given:
        if program == self._given.program:
            return _done(self._given.start)
        return super().probe_ahead(program, size, folder, label)

    def fingerprints_ahead(self, program: str, size: Size, points: Sequence[object],
                           periods: Sequence[int], folder: str, label: str) -> None:
        if program != self._given.program or (size, tuple(periods)) not in self._given.prints:
            super().fingerprints_ahead(program, size, points, periods, folder,  # type: ignore
                                       label)

    def fingerprints(self, program: str, size: Size, periods: Sequence[int]) -> Fingerprints:
        given = self._given.prints.get((size, tuple(periods)))
        if program == self._given.program and given is not None:
            return _done(given).result()
        return super().fingerprints(program, size, periods)


# A worker's own: the context and the reference's runs its initializer is
# given once, so that each program sent to it is only its job.
_worker: dict[str, object] = {}


def start_worker(ctx: Context, reference: Reference) -> None:
    """A worker's start: it keeps what every program's check needs, and ends
    at Ctrl-C as the programs it runs do, without a traceback of its own
    (the checker says it was interrupted)."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    _worker.update(ctx=ctx, reference=reference)


def check_in_worker(route: Route, job: Job, report: str) -> Checked:
    """check_one in a worker process, on runs of its own."""
    ctx, reference = _worker["ctx"], _worker["reference"]
    assert isinstance(ctx, Context) and isinstance(reference, Reference)
    with GivenReference(dict(ctx.environ), reference) as runs:
        return check_one(dataclasses.replace(ctx, runs=runs), route, job, report)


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


def result_of(ctx: Context, route: Route, options: Options, checked: Checked,
              batch: bool) -> results.Result:
    """A checked program's result, its points from the course."""
    outcome = checked.outcome
    scores = scored(options.course.of(ctx.exercise.name), checked.verdict, outcome.facts)
    return results.result_of(
        checked.job.name, checked.job.inputs, ctx.exercise.name, checked.verdict, outcome.code,
        outcome.lines, outcome.facts, route.summary(outcome.lines) if outcome.lines else "",
        scores, checked.seconds, checked.job.folder if batch else "",
        os.path.join(checked.report, "index.html") if checked.report else "")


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
    progress = Progress(len(jobs)) if batch else None
    done: list[Optional[Checked]] = [None] * len(jobs)
    shown = 0
    pool: concurrent.futures.Executor
    if at_once > 1:
        reference = reference_of(ctx)
        # A worker starts afresh (spawn): it shares nothing of this
        # process's threads and pools but what it is given.
        pool = concurrent.futures.ProcessPoolExecutor(
            at_once, mp_context=multiprocessing.get_context("spawn"), initializer=start_worker,
            initargs=(dataclasses.replace(ctx, runs=None), reference))
        submit = lambda job, report: pool.submit(  # noqa: E731
            check_in_worker, route, job, report)
    else:
        pool = concurrent.futures.ThreadPoolExecutor(1)
        submit = lambda job, report: pool.submit(check_one, ctx, route, job, report)  # noqa
    interrupted = threading.Event()

    def on_interrupt(signum: int, frame: object) -> None:
        interrupted.set()
        raise KeyboardInterrupt
    previous = signal.signal(signal.SIGINT, on_interrupt)
    try:
        futures = {submit(job, report): i for i, (job, report) in enumerate(zip(jobs, reports))}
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
    except (KeyboardInterrupt, concurrent.futures.process.BrokenProcessPool):
        # A Ctrl-C ends the workers and the programs they run as it reaches
        # this process: the pool may be found broken a moment before.
        try:
            interrupted.wait(0.5)
        except KeyboardInterrupt:
            pass
        pool.shutdown(wait=True, cancel_futures=True)
        if progress:
            progress.clear()
        if interrupted.is_set():
            print("transform-check: interrupted; %d of %d programs were checked" % (
                sum(1 for c in done if c), len(jobs)), file=sys.stderr)
            return 130
        print("transform-check: a worker checking the class ended unexpectedly (out of "
              "memory?); check with fewer --jobs", file=sys.stderr)
        return 2
    finally:
        signal.signal(signal.SIGINT, previous)
    pool.shutdown(wait=True)
    if progress:
        progress.clear()
    checked = [c for c in done if c is not None]
    made = [result_of(ctx, route, options, c, batch) for c in checked]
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

"""A class's programs checked side by side: --jobs of them at once, the
reference run once for all, each program's verdict printed in the order
given as soon as those before it are done, a progress line for each that
finishes, the table, and the results files a grade book reads.

Side by side, each program is checked in a worker process of its own
(workers.py); one at a time, here, in turn; either way on runs of its own,
handed the reference's."""

from __future__ import annotations

import concurrent.futures
import concurrent.futures.process
import dataclasses
import multiprocessing
import os
import signal
import sys
import threading
from collections.abc import Sequence
from dataclasses import dataclass
from typing import Optional, TextIO

from . import overview, results
from .course import Course, scored
from .driver import Context, Job, Route
from .report import Row, print_table
from .sandbox import Interrupted
from .workers import (Checked, check_given, check_in_worker, check_one, reference_of,
                      start_worker)


@dataclass(frozen=True)
class Options:
    """What the command line asks of a batch besides its checks."""

    jobs: int  # programs checked at once
    course: Course
    json: Optional[str] = None  # --json FILE
    csv: Optional[str] = None  # --csv FILE
    gradescope: Optional[str] = None  # --gradescope FILE


class Progress:
    """A line for each program that finishes, on standard error: on a
    terminal one counter, rewritten in place and kept below the verdicts
    printed, in a log a line each."""

    def __init__(self, total: int, stream: TextIO = sys.stderr) -> None:
        self.total, self.done, self.stream = total, 0, stream
        self.tty = stream.isatty()
        self.line = ""

    def finished(self, checked: Checked) -> None:
        self.done += 1
        self.line = "[%d/%d] %s: %s (%.1f s)" % (self.done, self.total, checked.job.name,
                                                 checked.verdict, checked.seconds)
        if self.tty:
            self.show()
        else:
            print("transform-check: " + self.line, file=self.stream, flush=True)

    def show(self) -> None:
        """The counter again, on a terminal, while programs are left."""
        if self.tty and self.line and self.done < self.total:
            print("\r\033[K" + self.line, end="", file=self.stream, flush=True)

    def clear(self) -> None:
        """Clears the counter before other lines are printed on the terminal."""
        if self.tty and self.line:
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


def end_workers(pool: concurrent.futures.Executor) -> None:
    """Ends a process pool's workers and the sandboxes they run: each
    worker kills its own at SIGTERM; one that does not end soon is killed,
    and its sandboxes die with it."""
    processes = list((getattr(pool, "_processes", None) or {}).values())
    for process in processes:
        process.terminate()
    for process in processes:
        process.join(2)
        if process.is_alive():
            process.kill()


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
    shared = batch and getattr(route, "parallel", False)
    reference = reference_of(ctx) if shared else None
    if at_once > 1:
        # A worker starts afresh (spawn): it shares nothing of this
        # process's threads and pools but what it is given.
        pool = concurrent.futures.ProcessPoolExecutor(
            at_once, mp_context=multiprocessing.get_context("spawn"), initializer=start_worker,
            initargs=(dataclasses.replace(ctx, runs=None), reference, ctx.runs.launcher))
        submit = lambda job, report: pool.submit(  # noqa: E731
            check_in_worker, route, job, report)
    elif reference:
        pool = concurrent.futures.ThreadPoolExecutor(1)
        submit = lambda job, report: pool.submit(  # noqa: E731
            check_given, ctx, reference, ctx.runs.launcher, route, job, report)
    else:
        # One program, or .exe files: the reference's runs go on while the
        # first program's sources build.
        pool = concurrent.futures.ThreadPoolExecutor(1)
        submit = lambda job, report: pool.submit(check_one, ctx, route, job, report)  # noqa
    interrupted = threading.Event()

    def on_interrupt(signum: int, frame: object) -> None:
        interrupted.set()
        ctx.runs.launcher.stop_all()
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
            if progress:
                progress.show()
    except (KeyboardInterrupt, concurrent.futures.process.BrokenProcessPool):
        # A Ctrl-C ends the workers and the programs they run as it reaches
        # this process: the pool may be found broken a moment before.
        try:
            interrupted.wait(0.5)
        except KeyboardInterrupt:
            pass
        end_workers(pool)
        pool.shutdown(wait=True, cancel_futures=True)
        if progress:
            progress.clear()
        if interrupted.is_set():
            print("transform-check: interrupted; the students' programs are ended; %d of %d "
                  "programs were checked" % (
                sum(1 for c in done if c), len(jobs)), file=sys.stderr)
            return 130
        print("transform-check: a worker checking the class ended unexpectedly (out of "
              "memory?); check with fewer --jobs", file=sys.stderr)
        return 2
    except Interrupted:
        # SIGTERM or SIGHUP (sandbox.guarded): this process's own sandboxes
        # are ended; the workers' end with them.
        end_workers(pool)
        pool.shutdown(wait=False, cancel_futures=True)
        raise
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

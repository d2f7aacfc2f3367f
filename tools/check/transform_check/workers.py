"""One program of a class checked, here or in a worker process of its own.

Each program of a class is checked on runs of its own that are handed the
reference's start and fingerprints, run once by the batch before the
first program; so a program checked beside others gets the verdict it
gets in turn, on the same code: its runs are the same processes on the
same scripts, and only the time they take changes. Side by side, each is
checked in a worker, a Python process of its own, because judging frames
is Python's work, which threads of one process would take in turn."""

from __future__ import annotations

import concurrent.futures
import ctypes
import dataclasses
import multiprocessing.util
import os
import shutil
import signal
import tempfile
import time
from collections.abc import Sequence
from dataclasses import dataclass

from .driver import Context, Job, Outcome, Route
from .exercises import Size
from .failure import FAILED, Failure
from .report import FAILS, write_html
from .run import REFERENCE, Fingerprints, Runs, gone
from .sandbox import Launcher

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

    def __init__(self, environ: dict[str, str], reference: Reference,
                 launcher: Launcher) -> None:
        # The launcher is the batch's or the worker's, closed by its owner.
        super().__init__(environ, launcher=launcher, closes_launcher=False)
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


def start_worker(ctx: Context, reference: Reference, launcher: Launcher) -> None:
    """A worker's start: it keeps what every program's check needs, and ends
    at Ctrl-C as the programs it runs do, without a traceback of its own
    (the checker says it was interrupted). It dies with the checker, and the
    sandboxes it started die with it."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)

    def stop(signum: int, frame: object) -> None:
        launcher.stop_all()
        os._exit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass  # not Linux: the batch ends its workers itself
    multiprocessing.util.Finalize(None, launcher.close, exitpriority=10)
    _worker.update(ctx=ctx, reference=reference, launcher=launcher)


def check_in_worker(route: Route, job: Job, report: str) -> Checked:
    """check_given in a worker process, with the worker's own launcher."""
    ctx, reference, launcher = _worker["ctx"], _worker["reference"], _worker["launcher"]
    assert isinstance(ctx, Context) and isinstance(reference, Reference)
    assert isinstance(launcher, Launcher)
    return check_given(ctx, reference, launcher, route, job, report)


def check_given(ctx: Context, reference: Reference, launcher: Launcher, route: Route, job: Job,
                report: str) -> Checked:
    """check_one on runs of the program's own, handed the reference's and
    started by LAUNCHER (the batch's, or a worker's): what they keep (the
    traces of its start among them) goes with them."""
    with GivenReference(dict(ctx.environ), reference, launcher) as runs:
        return check_one(dataclasses.replace(ctx, runs=runs), route, job, report)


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
        failure = gone("program", error)
        outcome = Outcome(failure.code, [str(failure)],
                          word=FAILS if failure.code == FAILED else None)
    finally:
        route.done()
        if not ctx.keep:
            shutil.rmtree(work, ignore_errors=True)
    seconds = time.monotonic() - started
    verdict = outcome.word or route.verdict(ctx, outcome.code)
    if report:
        write_html(report, ctx.exercise.name, job.inputs, verdict, outcome.lines, outcome.shown)
    return Checked(job, outcome, verdict, seconds, report, work if ctx.keep else "")



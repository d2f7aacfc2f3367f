"""The one driver for sources and .exe files: each program in turn, its
report folder, its verdict printed, and a table at the end of a batch."""

from __future__ import annotations

import os
import shutil
import tempfile
import time
from collections.abc import Mapping, Sequence
from dataclasses import dataclass, field
from typing import NamedTuple, Optional, Protocol

from .exercises import Exercise
from .failure import FAILED, Failure
from .report import FAILS, Row, Shown, print_table, write_html
from .run import Runs, gone


@dataclass(frozen=True)
class Context:
    """What a check needs besides its program, made once in main."""

    exercise: Exercise
    reference: str  # the reference program
    ticks: Optional[int]  # --ticks, None when not given
    seconds: float  # how long a .exe is screenshot
    report: str  # the report folder, or a batch's folder of them
    keep: bool  # keep each program's work folder
    home: str  # the folder the checker is installed in, or tools/check
    environ: Mapping[str, str]  # the environment the checker was started in
    runs: Runs = field(compare=False)


class Job(NamedTuple):
    """One program of a batch: its row's name, its report's subfolder, its files."""

    name: str
    folder: str
    inputs: list[str]


class Outcome(NamedTuple):
    """A program's exit code, its verdict's lines and the pictures its page shows."""

    code: int
    lines: list[str]
    shown: Sequence[Shown] = ()
    word: Optional[str] = None  # the verdict's word, when the exit code does not say it


class Route(Protocol):
    """How one kind of program is checked and its verdict printed."""

    kept: str  # what --keep keeps, for the line that says where

    def check(self, ctx: Context, job: Job, report: str, work: str) -> Outcome:
        """The outcome for one program; Failure when it cannot be checked."""

    def verdict(self, ctx: Context, code: int) -> str:
        """The verdict's word for an exit code."""

    def heading(self, job: Job, verdict: str, elapsed: float, batch: bool) -> str:
        """The line above a program's verdict's lines."""

    def indent(self, batch: bool) -> str:
        """What each of the verdict's lines starts with."""

    def summary(self, lines: Sequence[str]) -> str:
        """The line of a verdict a batch's table shows."""

    def done(self) -> None:
        """Called after each program, however its check ended."""


def drive(ctx: Context, route: Route, jobs: Sequence[Job]) -> int:
    """Checks each program in turn and prints its verdict; the worst exit code."""
    batch = len(jobs) > 1
    rows, worst = [], 0
    for job in jobs:
        # The report folder is the check's, emptied (cli); a batch's second
        # program of a folder's name replaces the first's.
        report = os.path.join(ctx.report, job.folder) if batch else ctx.report
        if batch and os.path.isdir(report):
            shutil.rmtree(report)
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
            if ctx.keep:
                print("%s kept in %s" % (route.kept, work))
            else:
                shutil.rmtree(work, ignore_errors=True)
        elapsed = time.monotonic() - started
        verdict = outcome.word or route.verdict(ctx, outcome.code)
        if report:
            write_html(report, ctx.exercise.name, job.inputs, verdict, outcome.lines,
                       outcome.shown)
        print(route.heading(job, verdict, elapsed, batch))
        for line in outcome.lines:
            print(route.indent(batch) + line)
        if outcome.code:
            print("report: " + os.path.join(report, "index.html"))
        rows.append(Row(job.name, verdict, route.summary(outcome.lines)))
        worst = max(worst, outcome.code)
    if batch:
        print_table(rows)
    return worst

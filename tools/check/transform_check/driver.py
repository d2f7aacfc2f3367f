"""What the checks of sources and of .exe files share: the context of a
check, one program of a batch, its outcome, and the route a kind of
program is checked by (batch.py drives them)."""

from __future__ import annotations

from collections.abc import Mapping, Sequence
from dataclasses import dataclass, field
from typing import NamedTuple, Optional, Protocol

from .exercises import Exercise
from .figures import Facts
from .report import Shown
from .run import Runs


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
    facts: Optional[Facts] = None  # the figures of a check of sources that ran to its end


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

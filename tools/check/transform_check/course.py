"""Points: what counts in an exercise and for how much, from a course's
file (TOML) or the default, and a program's points from its check.

    [points]               # every exercise
    equivalent = 6
    exact = 2
    timer = 1

    [points.cloverspin]    # one exercise's own, key by key over [points]
    exact = 0
    centred = 2

A course's file says everything that counts: a criterion it does not name
counts for nothing. Without one, DEFAULT counts.
"""

from __future__ import annotations

import math
import tomllib
from collections.abc import Collection, Mapping, Sequence
from dataclasses import dataclass
from typing import Callable, Optional

from .figures import Facts

# The verdicts a criterion reads (report.py's words).
PASSING = ("exact", "equivalent", "equal", "close")
RAN = PASSING + ("differs",)


class CourseError(ValueError):
    """A course's file that cannot be read: its one line."""


@dataclass(frozen=True)
class Criterion:
    """One thing that counts: its key in a course's file, what it means in
    words, and whether a check's verdict and facts meet it."""

    key: str
    means: str
    met: Callable[[str, Optional[Facts]], bool]


def _facts(test: Callable[[Facts], bool]) -> Callable[[str, Optional[Facts]], bool]:
    """A criterion on the facts of a check that ran to its end; never met
    by a program that did not build or run, nor by a .exe, which has none."""
    return lambda verdict, facts: verdict in RAN and facts is not None and test(facts)


def _no_remark(words: str) -> Callable[[str, Optional[Facts]], bool]:
    """A criterion met by a program that ran without the remark of WORDS."""
    return _facts(lambda f: not any(r.startswith("remark: ") and words in r for r in f.remarks))


CRITERIA = (
    Criterion("builds", "it builds on the layer, with only the calls the layer has",
              lambda verdict, facts: verdict != "not judged"),
    Criterion("runs", "it runs to its end at every size, without crashing or hanging",
              lambda verdict, facts: verdict in RAN),
    Criterion("equivalent", "every frame is the reference's or within the drawing tolerance",
              lambda verdict, facts: verdict in PASSING),
    Criterion("exact", "every frame is the reference's, pixel for pixel",
              lambda verdict, facts: verdict in ("exact", "equal")),
    Criterion("timer", "its timer's period is the reference's",
              _facts(lambda f: sorted(f.timers) == sorted(f.reference_timers))),
    Criterion("centred", "every frame from the resize on is within the drawing tolerance, "
              "at every size (centred on the new client area)",
              _facts(lambda f: bool(f.sizes) and all(s.beyond_from_resize == 0 for s in f.sizes))),
    Criterion("no_gdi_left", "it leaves no more GDI objects at exit than the reference",
              _no_remark("GDI objects (pens, brushes, bitmaps) are left at exit")),
    Criterion("waits", "its message loop waits for messages",
              _no_remark("a loop that never waits")),
    Criterion("paints_in_wm_paint", "it draws on the window only in WM_PAINT",
              _no_remark("it draws on the window outside WM_PAINT")),
)
BY_KEY = {c.key: c for c in CRITERIA}
# Ten points when no course's file is given: a program that builds and runs
# has two, one that is right (equivalent) six, and the rest are the
# reference's timer, a centred picture after a resize, no GDI objects left
# and every frame exact.
DEFAULT = {"builds": 1.0, "runs": 1.0, "equivalent": 4.0, "timer": 1.0, "centred": 1.0,
           "no_gdi_left": 1.0, "exact": 1.0}


@dataclass(frozen=True)
class Course:
    """The points of each criterion, by exercise; where they came from."""

    points: Mapping[str, Mapping[str, float]]  # exercise -> criterion -> points
    source: str  # the file, or "default"

    def of(self, exercise: str) -> Mapping[str, float]:
        """An exercise's criteria and their points, in CRITERIA's order."""
        return self.points[exercise]


@dataclass(frozen=True)
class Scored:
    """One criterion of a program's points."""

    key: str
    means: str
    points: float
    max_points: float


def default(exercises: Collection[str]) -> Course:
    """The course without a file: DEFAULT for every exercise."""
    return Course({e: dict(DEFAULT) for e in exercises}, "default")


def _value(where: str, value: object) -> float:
    """A criterion's points: a number, 0 or more."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not (
            math.isfinite(value) and 0 <= value <= 1e6):
        raise CourseError("%s = %s: give points as a number from 0 to 1000000"
                          % (where, _shown(value)))
    return float(value)


def _shown(value: object) -> str:
    """A value of the file in a line, short."""
    text = repr(value) if not isinstance(value, (dict, list)) else type(value).__name__
    return text if len(text) <= 40 else text[:37] + "..."


def _criteria(where: str, table: Mapping[str, object],
              exercises: Collection[str]) -> tuple[dict[str, float], dict[str, object]]:
    """A table's criteria and points, and the tables in it named by exercises."""
    points: dict[str, float] = {}
    inner: dict[str, object] = {}
    for key, value in table.items():
        if key in BY_KEY:
            points[key] = _value("%s.%s" % (where, key), value)
        elif key in exercises and where == "points":
            if not isinstance(value, dict):
                raise CourseError("points.%s: give a table of points, [points.%s]" % (key, key))
            inner[key] = value
        else:
            raise CourseError("%s.%s: not a criterion%s; known: %s" % (
                where, key, " or an exercise" if where == "points" else "",
                ", ".join(c.key for c in CRITERIA)))
    return points, inner


def parse(text: str, exercises: Collection[str]) -> dict[str, dict[str, float]]:
    """The points of a course's file's TEXT for each of EXERCISES;
    CourseError with the one line that says what is wrong."""
    try:
        data = tomllib.loads(text)
    except tomllib.TOMLDecodeError as error:
        raise CourseError("not TOML: %s" % error) from None
    for key in data:
        if key != "points":
            raise CourseError("%s: unknown key; known: points" % key)
    if not isinstance(data.get("points"), dict):
        raise CourseError("no [points] table: it says what counts and for how much")
    common, inner = _criteria("points", data["points"], exercises)
    out = {}
    for exercise in exercises:
        own, _ = _criteria("points." + exercise, inner.get(exercise, {}), ())  # type: ignore[arg-type]
        merged = {**common, **own}
        out[exercise] = {c.key: merged[c.key] for c in CRITERIA if c.key in merged}
    return out


def load(path: Optional[str], exercises: Collection[str]) -> Course:
    """The course of --course PATH, or the default when None."""
    if path is None:
        return default(exercises)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        raise CourseError("no such file") from None
    except (OSError, UnicodeDecodeError) as error:
        raise CourseError(str(error)) from None
    return Course(parse(text, exercises), path)


def scored(points: Mapping[str, float], verdict: str, facts: Optional[Facts]) -> list[Scored]:
    """Each criterion that counts, in CRITERIA's order, with the points a
    program's check earns of it: all or none."""
    return [Scored(c.key, c.means, points[c.key] if c.met(verdict, facts) else 0.0,
                   points[c.key]) for c in CRITERIA if points.get(c.key, 0) > 0]


def total(scores: Sequence[Scored]) -> tuple[float, float]:
    """The points earned and the most there are."""
    return sum(s.points for s in scores), sum(s.max_points for s in scores)

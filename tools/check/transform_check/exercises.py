"""The exercises the checker knows, read from the table the whole tree shares."""

from __future__ import annotations

import importlib.resources
from pathlib import Path
from typing import NamedTuple

TABLE = "exercises.tsv"
# The columns the checker reads; the table has others for the rest of the tree.
COLUMNS = ("name", "turns_on", "check_sizes", "check_ticks", "ticks_10s")

Size = tuple[int, int]


class Exercise(NamedTuple):
    """One exercise as the checker compares it."""

    name: str
    per_paint: bool  # the picture turns on each paint, not on each tick
    sizes: tuple[Size, ...]  # the client areas a student's program is compared at
    ticks: int  # the ticks compared when --ticks does not say
    ticks_per_second: float  # the reference's timer, for a .exe's real clock

    @property
    def timer_ms(self) -> int:
        """The reference's timer period."""
        return round(1000 / self.ticks_per_second)


def parse(text: str, where: str = TABLE) -> dict[str, Exercise]:
    """The exercises of a table's text, by name; ValueError naming the line at fault."""
    rows = [(n, line) for n, line in enumerate(text.splitlines(), 1)
            if line.strip() and not line.startswith("#")]
    if not rows:
        raise ValueError("%s: no line names the columns" % where)
    header = rows[0][1].split("\t")
    lacking = [c for c in COLUMNS if c not in header]
    if lacking:
        raise ValueError("%s:%d: no column %s" % (where, rows[0][0], ", ".join(lacking)))
    exercises: dict[str, Exercise] = {}
    for n, line in rows[1:]:
        fields = line.split("\t")
        if len(fields) != len(header):
            raise ValueError("%s:%d: %d fields where the header names %d"
                             % (where, n, len(fields), len(header)))
        row = dict(zip(header, fields))
        try:
            exercise = _exercise(row)
        except ValueError as error:
            raise ValueError("%s:%d: %s" % (where, n, error)) from None
        if exercise.name in exercises:
            raise ValueError("%s:%d: %s a second time" % (where, n, exercise.name))
        exercises[exercise.name] = exercise
    if not exercises:
        raise ValueError("%s: no exercises" % where)
    return exercises


def _exercise(row: dict[str, str]) -> Exercise:
    """One row's fields as an Exercise; ValueError for a field that is not one."""
    if not row["name"]:
        raise ValueError("no name")
    if row["turns_on"] not in ("tick", "paint"):
        raise ValueError("turns_on is %r, not tick or paint" % row["turns_on"])
    sizes = tuple(_size(s) for s in row["check_sizes"].split())
    if not sizes:
        raise ValueError("no check_sizes")
    ticks, ticks_10s = _count(row, "check_ticks"), _count(row, "ticks_10s")
    return Exercise(row["name"], row["turns_on"] == "paint", sizes, ticks, ticks_10s / 10)


def _size(text: str) -> Size:
    """WIDTHxHEIGHT as a pair of positive numbers."""
    width, x, height = text.partition("x")
    if not (x and width.isdigit() and height.isdigit() and int(width) and int(height)):
        raise ValueError("size %r is not WIDTHxHEIGHT" % text)
    return int(width), int(height)


def _count(row: dict[str, str], column: str) -> int:
    """A column that holds a positive whole number."""
    if not row[column].isdigit() or not int(row[column]):
        raise ValueError("%s is %r, not a positive number" % (column, row[column]))
    return int(row[column])


def load() -> dict[str, Exercise]:
    """The table the installed single file carries, else the source tree's."""
    carried = importlib.resources.files(__package__).joinpath(TABLE)
    if carried.is_file():
        return parse(carried.read_text(encoding="utf-8"), "transform-check's " + TABLE)
    tree = Path(__file__).resolve().parents[3] / "programs" / TABLE
    return parse(tree.read_text(encoding="utf-8"), str(tree))

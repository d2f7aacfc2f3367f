"""A program's result as a grade book reads it, and the files that carry a
batch's: --json (a record a program), --csv (a row a program) and
--gradescope (the form of Gradescope's results.json)."""

from __future__ import annotations

import csv
import io
import json
import os
from collections.abc import Sequence
from dataclasses import asdict, dataclass, field
from typing import Optional

from .course import CRITERIA, Scored, total
from .figures import Facts

# What a verdict's exit code means to a grade book.
LEVELS = {0: "pass", 1: "fail", 2: "error"}
# The reason a passing program gives, by its verdict.
PASSED_BECAUSE = {
    "exact": "every frame is the reference's, pixel for pixel",
    "equivalent": "every frame is the reference's or within the drawing tolerance",
    "equal": "every screenshot equals a frame of the reference's",
    "close": "every screenshot differs from the reference's frame only at its outline",
}


@dataclass(frozen=True)
class WorstFrame:
    """The frame with the most pixels that differ, over every size."""

    size: str
    frame: int
    name: str
    pixels: int
    thumbnail: str  # its small picture in the program's report folder, or ""


@dataclass(frozen=True)
class Result:
    """One program's check, every figure a grade book or a page may want."""

    program: str  # the batch table's name: its folder, or its .exe's file
    path: str  # its folder, or its .exe
    sources: Sequence[str]
    exercise: str
    verdict: str
    level: str  # pass, fail or error
    exit_code: int
    reason: str
    frames: int  # frames compared, every size
    differing: int
    beyond: int  # frames beyond the drawing tolerance
    worst_frame: Optional[WorstFrame]
    first_difference: str
    remarks: Sequence[str]
    points: float
    max_points: float
    scores: Sequence[Scored]
    seconds: float
    folder: str  # its report folder, within the batch's ("" for one program)
    report: str = ""  # its page, index.html in its report folder
    lines: Sequence[str] = field(default_factory=list)  # the verdict's lines


def result_of(program: str, sources: Sequence[str], exercise: str, verdict: str, code: int,
              lines: Sequence[str], facts: Optional[Facts], first: str, scores: Sequence[Scored],
              seconds: float, folder: str, report: str = "") -> Result:
    """The result of one program's check from its verdict, its lines, the
    facts the check found (None when it did not run to its end) and its
    points; FIRST is the batch table's first difference."""
    sizes = facts.sizes if facts else ()
    worst = facts.worst() if facts else None
    if code == 0:
        reason = PASSED_BECAUSE.get(verdict, verdict)
    else:
        reason = next((line for line in lines if ": differs:" in line), lines[0] if lines else "")
    points, most = total(scores)
    path = sources[0] if len(sources) == 1 and sources[0].lower().endswith(".exe") else (
        os.path.dirname(sources[0]) or ".")
    return Result(
        program, path, list(sources), exercise, verdict, LEVELS[code], code, reason,
        sum(s.frames for s in sizes), sum(s.differing for s in sizes),
        sum(s.beyond for s in sizes),
        WorstFrame(worst.size, worst.worst, worst.worst_name, worst.worst_pixels,
                   worst.thumbnail) if worst and worst.worst is not None else None,
        "" if code == 0 else first,
        list(facts.remarks) if facts else [l for l in lines if l.startswith("remark:")],
        points, most, list(scores), round(seconds, 2), folder, report, list(lines))


def _record(r: Result) -> dict[str, object]:
    """A result as the JSON file holds it."""
    record = asdict(r)
    record["scores"] = [{"criterion": s.key, "means": s.means, "points": s.points,
                         "max_points": s.max_points} for s in r.scores]
    return record


def write_json(path: str, exercise: str, course: str, results: Sequence[Result]) -> None:
    """--json: the exercise, where its points came from and a record a
    program, in the order given."""
    _written(path, json.dumps({"exercise": exercise, "course": course,
                               "programs": [_record(r) for r in results]}, indent=2) + "\n")


CSV_COLUMNS = ("program", "path", "exercise", "verdict", "level", "exit_code", "points",
               "max_points", "seconds", "frames", "differing", "beyond", "worst_frame",
               "worst_pixels", "reason", "first_difference", "remarks")


def write_csv(path: str, results: Sequence[Result]) -> None:
    """--csv: a header and a row a program; then a column a criterion that
    counts, its points."""
    keys = [c.key for c in CRITERIA if any(s.key == c.key for r in results for s in r.scores)]
    rows = [list(CSV_COLUMNS) + keys]
    for r in results:
        worst = r.worst_frame
        earned = {s.key: s.points for s in r.scores}
        rows.append([r.program, r.path, r.exercise, r.verdict, r.level, r.exit_code,
                     "%g" % r.points, "%g" % r.max_points, "%.2f" % r.seconds, r.frames,
                     r.differing, r.beyond, worst.name if worst else "",
                     worst.pixels if worst else "", r.reason, r.first_difference,
                     "; ".join(r.remarks)] + ["%g" % earned.get(k, 0) for k in keys])
    text = io.StringIO()
    csv.writer(text, lineterminator="\n").writerows(rows)
    _written(path, text.getvalue())


def _output(r: Result, s: Scored) -> str:
    """What a Gradescope test says to the student: the criterion, and when
    it is not met, why (the first difference, or the remarks)."""
    if s.points:
        return "met: " + s.means
    why = r.first_difference if r.exit_code else "\n".join(r.remarks)
    return "not met: %s%s" % (s.means, ("\n" + why) if why else "")


def gradescope(results: Sequence[Result]) -> dict[str, object]:
    """The results in the form of Gradescope's results.json: a test a
    criterion (named by its program too in a batch), and the total score."""
    batch = len(results) > 1
    tests = []
    for r in results:
        for s in r.scores:
            tests.append({"name": ("%s: %s" % (r.program, s.key)) if batch else s.key,
                          "score": s.points, "max_score": s.max_points,
                          "status": "passed" if s.points == s.max_points else "failed",
                          "output": _output(r, s)})
    return {"score": sum(r.points for r in results),
            "execution_time": round(sum(r.seconds for r in results), 2),
            "output": "\n".join("%s: %s%s" % (r.program, r.verdict,
                                                ": " + r.first_difference
                                                if r.first_difference else "")
                                for r in results),
            "tests": tests}


def write_gradescope(path: str, results: Sequence[Result]) -> None:
    """--gradescope: results.json for a course that grades there."""
    _written(path, json.dumps(gradescope(results), indent=2) + "\n")


def _written(path: str, text: str) -> None:
    """TEXT as the file PATH, written aside and renamed, so that a reader
    never sees half of it."""
    aside = "%s.%d.part" % (path, os.getpid())
    with open(aside, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(aside, path)

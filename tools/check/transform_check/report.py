"""The report: the verdict's words, the report folder's page and a batch's table."""

from __future__ import annotations

import html
import os
from collections.abc import Sequence
from typing import NamedTuple

from .exercises import Exercise

# A check's verdicts by exit code; a .exe's clover that differs only at its
# outline is "close" instead of "equal".
EQUAL, DIFFERS, FAILS, CLOSE = "equal", "differs", "fails", "close"
VERDICTS = {0: EQUAL, 1: DIFFERS, 2: FAILS}
# Each verdict's words on the page: its title's, its heading's. A program
# that fails has no frames to show, and its page says it differs.
PAGE_WORDS = {
    EQUAL: ("equal", "equal to the reference"),
    DIFFERS: ("differs", "differs"),
    FAILS: ("differs", "differs"),
    CLOSE: ("close", "close to the reference, at its outline only"),
}


class Shown(NamedTuple):
    """Pictures of one size on the page: the size, which frame, the three files."""

    tag: str
    what: str
    names: list[str]


class Row(NamedTuple):
    """A batch's table row."""

    name: str
    verdict: str
    first: str  # the first difference, or why it fails


def frame_name(exercise: Exercise, index: int) -> str:
    """Frame INDEX (0 the first) as the verdict names it."""
    if exercise.per_paint:
        return "paint %d" % (index + 1)
    return "frame %d (%s)" % (index, "the first paint" if index == 0 else "after tick %d" % index)


def write_html(report: str, exercise: str, inputs: Sequence[str], verdict: str,
               lines: Sequence[str], pictures: Sequence[Shown]) -> None:
    """REPORT/index.html: the verdict, its lines and the pictures of each size that differs."""
    title, heading = PAGE_WORDS[verdict]
    os.makedirs(report, exist_ok=True)
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s: %s</title>"
             "<style>body{font-family:sans-serif} img{border:1px solid #888;"
             "image-rendering:pixelated} td{vertical-align:top;padding:4px}</style></head><body>"
             % (html.escape(exercise), title)]
    parts.append("<h1>%s: %s</h1>" % (html.escape(exercise), heading))
    parts.append("<p>%s</p>" % html.escape(" ".join(inputs)))
    parts.append("<pre>%s</pre>" % html.escape("\n".join(lines)))
    for tag, what, names in pictures:
        parts.append("<h2>%s, %s</h2><table><tr><th>the student's</th><th>the reference's"
                     "</th><th>the difference (red)</th></tr><tr>" % (tag, html.escape(what)))
        parts += ["<td><img src='%s'></td>" % n for n in names]
        parts.append("</tr></table>")
    parts.append("</body></html>")
    with open(os.path.join(report, "index.html"), "w") as f:
        f.write("\n".join(parts))


def print_table(rows: Sequence[Row]) -> None:
    """A batch's table: a row a program, its verdict and its first difference."""
    width = max(len(r.name) for r in rows)
    print()
    print("%-*s  %-7s  %s" % (width, "program", "verdict", "first difference"))
    for name, verdict, first in rows:
        print("%-*s  %-7s  %s" % (width, name, verdict, "" if verdict == EQUAL else first))

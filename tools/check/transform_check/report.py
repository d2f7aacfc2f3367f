"""The report: the verdict's words, the report folder and its page, and a
batch's table."""

from __future__ import annotations

import fcntl
import html
import os
import shutil
from collections.abc import Callable, Sequence
from typing import Any, NamedTuple, Optional

from . import png
from .exercises import Exercise

# A .exe's verdicts by exit code; its clover that differs only at its
# outline is "close" instead of "equal".
EQUAL, DIFFERS, FAILS, CLOSE = "equal", "differs", "fails", "close"
VERDICTS = {0: EQUAL, 1: DIFFERS, 2: FAILS}
# The sources' verdicts: every frame identical, every frame within the
# tolerance, or not (exit code 0, 0 and 1); a program that crashed, hung
# or outran a limit fails (1); sources that cannot be judged (2).
EXACT, EQUIVALENT, NOT_JUDGED = "exact", "equivalent", "not judged"
# Each verdict's words on the page: its title's, its heading's.
PAGE_WORDS = {
    EQUAL: ("equal", "equal to the reference"),
    EXACT: ("exact", "exact: every frame is the reference's"),
    EQUIVALENT: ("equivalent", "equivalent: every frame within the drawing tolerance"),
    DIFFERS: ("differs", "differs"),
    FAILS: ("fails", "fails"),
    NOT_JUDGED: ("not judged", "cannot be judged"),
    CLOSE: ("close", "close to the reference, at its outline only"),
}
# The part of a frame the page shows zoomed: this many pixels each way, ZOOM
# times, when the pixels that differ lie in a box no larger.
CROP = (24, 16)
ZOOM = 8


# The report folder when --report is not given, and the file that marks a
# folder as one the checker made: a later check replaces only such a
# folder's files (or uses an empty one). The check holds a lock on the file
# while it runs, so that two checks never write one folder at once.
DEFAULT_REPORT = "check-report"
MARK = ".transform-check-report"
MARK_TEXT = ("This folder is a report transform-check made; the next check that is given it "
             "replaces its files.\n")
# How many other folders (check-report-2 onwards) a check tries when the
# default one is another running check's.
OTHER_DEFAULTS = 99


class NotAReportFolder(Exception):
    """A report folder given that the checker did not make: not touched."""


def is_ours(folder: str) -> bool:
    """Whether FOLDER may be the report folder: True when it carries the
    mark, or is empty or missing; False when it is a file or holds other
    files."""
    if not os.path.lexists(folder):
        return True
    if not os.path.isdir(folder):
        return False
    names = os.listdir(folder)
    return not names or (MARK in names and os.path.isfile(os.path.join(folder, MARK))
                         and not os.path.islink(os.path.join(folder, MARK)))


class ReportFolder:
    """The report folder a check holds while it runs: made or emptied of an
    earlier check's files, marked, and locked until closed."""

    def __init__(self, path: str, fd: int) -> None:
        self.path, self._fd = path, fd

    def __enter__(self) -> ReportFolder:
        return self

    def __exit__(self, *exc: object) -> None:
        os.close(self._fd)


def _locked(folder: str, wait: Optional[Callable[[], None]]) -> Optional[int]:
    """The folder's mark, made and locked; None when another check holds it
    and WAIT is None, else WAIT() is called and the lock waited for."""
    os.makedirs(folder, exist_ok=True)
    fd = os.open(os.path.join(folder, MARK), os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        if wait is None:
            os.close(fd)
            return None
        wait()
        fcntl.flock(fd, fcntl.LOCK_EX)
    os.ftruncate(fd, 0)
    os.write(fd, MARK_TEXT.encode())
    return fd


def claim_report(path: Optional[str], say: Callable[[str], None]) -> ReportFolder:
    """The report folder of a check: PATH (--report), or DEFAULT_REPORT when
    None. A missing or empty folder is made the report's, a marked one has
    its files replaced; any other is NotAReportFolder, untouched. While
    another check writes PATH this one waits for it, saying so; while
    another writes the default folder, this one takes the next of
    check-report-2, -3, ... that is free, and says which."""
    given = path is not None
    folder = path if given else DEFAULT_REPORT
    if not folder or not is_ours(folder):
        raise NotAReportFolder(
            "%s%s: %s, not a report folder the checker made; give another or remove it"
            % ("--report " if given else "", folder,
               "a file" if os.path.lexists(folder) and not os.path.isdir(folder)
               else "not empty"))
    candidates = [folder] if given else [folder] + [
        "%s-%d" % (folder, n) for n in range(2, OTHER_DEFAULTS + 2)]
    for candidate in candidates:
        if not is_ours(candidate):
            continue
        wait = (lambda: say("--report %s: another check is writing its report there; waiting "
                            "for it to end" % candidate)) if given else None
        fd = _locked(candidate, wait)
        if fd is None:
            continue
        for name in os.listdir(candidate):
            if name != MARK:
                inside = os.path.join(candidate, name)
                if os.path.isdir(inside) and not os.path.islink(inside):
                    shutil.rmtree(inside)
                else:
                    os.unlink(inside)
        if candidate != folder:
            say("%s is another check's while it runs; this report: %s" % (folder, candidate))
        return ReportFolder(candidate, fd)
    raise NotAReportFolder("%s and %s-2 to -%d are all in use or not report folders the "
                           "checker made; give --report" % (folder, folder, OTHER_DEFAULTS + 1))


class Shown(NamedTuple):
    """Pictures of one size on the page: the size, which frame, the three
    files, and the three zoomed crops with where they are."""

    tag: str
    what: str
    names: list[str]
    crops: Sequence[str] = ()
    crop_where: str = ""


def verdict_word(words: Sequence[str]) -> str:
    """The whole run's verdict from its sizes'."""
    if all(w == EXACT for w in words):
        return EXACT
    if all(w in (EXACT, EQUIVALENT) for w in words):
        return EQUIVALENT
    return DIFFERS


def colour_name(colour: int, student: Sequence[Any] = (), reference: Sequence[Any] = ()) -> str:
    """#RRGGBB, and whose pen or brush has that colour."""
    name = "#%06X" % colour
    for who, made in (("the reference's", reference), ("the student's", student)):
        for tool in made:
            if tool.colour == colour:
                return name + " (%s %s)" % (who, "pen, width %d" % tool.width
                                             if tool.kind == "pen" else "brush")
    return name


def write_pictures(report: str, tag: str, what: str, student: str, reference: str,
                   judged: Any) -> Shown:
    """The student's frame, the reference's and their difference in REPORT,
    and zoomed crops around the first pixel beyond the tolerance (or the
    first that differs)."""
    from . import tolerance
    os.makedirs(report, exist_ok=True)
    names = ["%s-student.png" % tag, "%s-reference.png" % tag, "%s-diff.png" % tag]
    shutil.copy(student, os.path.join(report, names[0]))
    shutil.copy(reference, os.path.join(report, names[1]))
    s, r = tolerance.decode(student), tolerance.decode(reference)
    if s.shape != r.shape:
        return Shown(tag, what, names[:2])
    diff = tolerance.difference_picture(s, r)
    png.write(os.path.join(report, names[2]), tolerance.image_of(diff))
    at = judged.far_at or judged.first
    if not at:
        return Shown(tag, what, names)
    height, width = r.shape
    left = max(0, min(width - 2 * CROP[0] - 1, at[0] - CROP[0]))
    top = max(0, min(height - 2 * CROP[1] - 1, at[1] - CROP[1]))
    right, bottom = min(width, left + 2 * CROP[0] + 1), min(height, top + 2 * CROP[1] + 1)
    crops = ["%s-crop-student.png" % tag, "%s-crop-reference.png" % tag, "%s-crop-diff.png" % tag]
    for name, picture in zip(crops, (tolerance.rgb_of(s), tolerance.rgb_of(r), diff)):
        png.write(os.path.join(report, name),
                  tolerance.image_of(picture[top:bottom, left:right], ZOOM))
    return Shown(tag, what, names, crops, "(%d, %d)-(%d, %d), around (%d, %d), %d times"
                 % (left, top, right - 1, bottom - 1, at[0], at[1], ZOOM))


class Row(NamedTuple):
    """A batch's table row."""

    name: str
    verdict: str
    first: str  # the first difference, or why it fails
    points: str = ""  # "7/10"
    seconds: float = 0.0  # how long its check took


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
    # Three pictures side by side fit a page 1280 pixels wide: each at most
    # 400 wide, the zoomed crops at their own size.
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s: %s</title>"
             "<style>body{font-family:sans-serif;max-width:1260px} img{border:1px solid #888;"
             "image-rendering:pixelated;max-width:400px} img.crop{max-width:none}"
             " td{vertical-align:top;padding:4px} pre{white-space:pre-wrap}</style></head><body>"
             % (html.escape(exercise), title)]
    parts.append("<h1>%s: %s</h1>" % (html.escape(exercise), heading))
    parts.append("<p>%s</p>" % html.escape(" ".join(inputs)))
    parts.append("<pre>%s</pre>" % html.escape("\n".join(lines)))
    for tag, what, names, crops, where in pictures:
        parts.append("<h2>%s, %s</h2><table><tr><th>the student's</th><th>the reference's"
                     "</th><th>the difference (red)</th></tr><tr>" % (tag, html.escape(what)))
        parts += ["<td><a href='%s'><img src='%s'></a></td>" % (n, n) for n in names]
        parts.append("</tr></table>")
        if crops:
            parts.append("<p>zoomed: %s</p><table><tr>" % html.escape(where))
            parts += ["<td><img class='crop' src='%s'></td>" % n for n in crops]
            parts.append("</tr></table>")
    parts.append("</body></html>")
    with open(os.path.join(report, "index.html"), "w") as f:
        f.write("\n".join(parts))


def print_table(rows: Sequence[Row]) -> None:
    """A batch's table: a row a program, its verdict, points, the seconds
    its check took and its first difference."""
    width = max(len(r.name) for r in rows)
    points = max([len("points")] + [len(r.points) for r in rows])
    print()
    print("%-*s  %-10s  %*s  %7s  %s" % (width, "program", "verdict", points, "points",
                                          "seconds", "first difference"))
    for name, verdict, first, score, seconds in rows:
        print("%-*s  %-10s  %*s  %7.1f  %s" % (
            width, name, verdict, points, score, seconds,
            "" if verdict in (EQUAL, EXACT, EQUIVALENT) else first))

"""The class's page: the batch's report folder's index.html, a row a
program with a small picture of its worst frame, its verdict, its points
and a link to its own page; and that small picture, made while the frames
are at hand."""

from __future__ import annotations

import html
import os
import urllib.parse
from collections.abc import Sequence
from typing import Any

from . import png
from .results import Result

# The small picture's widest side, in pixels; a frame is shrunk by a whole
# factor, so that each pixel of it stands for a square block of the frame's.
THUMBNAIL = 160


def shrunk(student: Any, reference: Any, most: int = THUMBNAIL) -> Any:
    """The student's frame (0xRRGGBB, as tolerance.decode gives it) shrunk
    to at most MOST pixels a side, as a height x width x 3 array of bytes:
    each block of the frame its mean colour, or red where a pixel of it
    differs from the reference's, so that a single differing pixel shows
    however much the frame is shrunk."""
    from .tolerance import _np, rgb_of
    np = _np()
    height, width = student.shape
    k = max(1, -(-max(height, width) // most))
    rows, cols = height // k, width // k
    cut = student[:rows * k, :cols * k]
    rgb = rgb_of(cut).astype(np.uint32).reshape(rows, k, cols, k, 3)
    out = (rgb.sum(axis=(1, 3)) // (k * k)).astype(np.uint8)
    if reference.shape == student.shape:
        differs = (cut != reference[:rows * k, :cols * k]).reshape(rows, k, cols, k)
        out[differs.any(axis=(1, 3))] = (255, 0, 0)
    return out


def write_thumbnail(report: str, tag: str, student: str, reference: str) -> str:
    """The small picture of the student's frame in STUDENT against REFERENCE
    (two captures) as REPORT/TAG-worst.png; its file's name."""
    from . import tolerance
    os.makedirs(report, exist_ok=True)
    name = "%s-worst.png" % tag
    small = shrunk(tolerance.decode(student), tolerance.decode(reference))
    png.write(os.path.join(report, name), tolerance.image_of(small))
    return name


def write_class_page(folder: str, exercise: str, results: Sequence[Result]) -> str:
    """FOLDER/index.html: the batch's programs in the order given, each a
    row; its path."""
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s: %d programs</title>"
             "<style>body{font-family:sans-serif} table{border-collapse:collapse}"
             " td,th{border-bottom:1px solid #ccc;padding:4px 8px;text-align:left;"
             "vertical-align:middle} img{image-rendering:pixelated;border:1px solid #888}"
             " .pass{color:#060} .fail{color:#a00} .error{color:#a60}</style></head><body>"
             % (html.escape(exercise), len(results))]
    counts: dict[str, int] = {}
    for r in results:
        counts[r.verdict] = counts.get(r.verdict, 0) + 1
    parts.append("<h1>%s: %d programs</h1><p>%s</p>" % (
        html.escape(exercise), len(results),
        html.escape(", ".join("%d %s" % (n, v) for v, n in counts.items()))))
    parts.append("<table><tr><th>program</th><th>its worst frame</th><th>verdict</th>"
                 "<th>points</th><th>seconds</th><th>first difference</th></tr>")
    for r in results:
        link = urllib.parse.quote(r.folder)
        page = "%s/index.html" % link
        worst = r.worst_frame
        if worst and worst.thumbnail:
            picture = ("<a href='%s'><img src='%s/%s' alt='%s' title='%s, %d pixels differ'>"
                       "</a>" % (page, link, urllib.parse.quote(worst.thumbnail),
                                 html.escape(worst.size), html.escape(worst.name),
                                 worst.pixels))
        else:
            picture = "every frame the reference's" if r.verdict == "exact" else ""
        parts.append("<tr><td><a href='%s'>%s</a></td><td>%s</td><td class='%s'>%s</td>"
                     "<td>%s of %s</td><td>%.1f</td><td>%s</td></tr>" % (
                         html.escape(page), html.escape(r.program), picture, r.level,
                         html.escape(r.verdict), _number(r.points), _number(r.max_points),
                         r.seconds, html.escape(r.first_difference)))
    parts.append("</table></body></html>")
    path = os.path.join(folder, "index.html")
    with open(path, "w") as f:
        f.write("\n".join(parts))
    return path


def _number(points: float) -> str:
    """Points as a teacher writes them: 3, 2.5."""
    return "%g" % points

"""The check of a program built for Windows: its screenshots under Wine
looked up among the reference's headless frames at the client size Wine
gave. The weaker comparison: there is no trace, so no call can be named,
and the frames between two screenshots are never seen."""

from __future__ import annotations

import hashlib
import os
import shutil
import time
from collections.abc import Sequence
from typing import Optional

from . import png
from .driver import Context, Job, Outcome
from .failure import Failure
from .pictures import OUTLINE_REACH, Pictures, away_from_outline, pixel_difference
from .report import CLOSE, VERDICTS, Shown, frame_name
from .wine import (Screenshot, TerminalProgress, WineSession, missing_wine_tool,
                   stable_screenshots, wine_prefix_template, windows_program_problem)

WALK_LIMIT = 40000  # filtered bytes that differ, up to which counting walks them
SAMPLE_EVERY = 8  # the rows of a frame a quick lower bound looks at
# The reference's ticks over the screenshots' time span, so that a grid
# whose timer runs up to this much faster still shows frames the reference
# has (and its rate is what differs); the clover's rate is not judged, so
# its margin is only for a start Wine's clock and ours see differently...
TICKS_MARGIN = 2.5
CLOVER_TICKS_MARGIN = 1.5
EXTRA_TICKS = 20  # ...and these more, for a start Wine's clock and ours see differently
# How far the ticks a grid's screenshots show may be from the reference's
# over their time span: this share of them, and RATE_TICKS more, for the
# screenshots' own timing (a screenshot's time is when two shots agreed,
# up to a tick and the shots' time after the paint it shows, at either end).
RATE_SHARE = 0.2
RATE_TICKS = 2

Found = tuple[int, int]  # a frame's index, its count of differing pixels


def shown_rate(shots: Sequence[tuple[float, int]]) -> Optional[float]:
    """The student's ticks a second from its screenshots (their time, the
    index of the reference frame each equals, each frame a tick): from the
    first such screenshot to the last; None with fewer than two or no time
    between them."""
    if len(shots) < 2 or shots[-1][0] <= shots[0][0]:
        return None
    return (shots[-1][1] - shots[0][1]) / (shots[-1][0] - shots[0][0])


def rate_problem(shots: Sequence[tuple[float, int]], ticks_per_second: float) -> Optional[str]:
    """Why the ticks the screenshots show are not the reference's rate (the
    screenshots' time and the reference frame each equals): more than
    RATE_SHARE of the reference's ticks over their time span, and RATE_TICKS
    more, away from them. None when they are within it, or too few to tell."""
    if len(shots) < 2 or shots[-1][0] <= shots[0][0]:
        return None
    span = shots[-1][0] - shots[0][0]
    shown, expected = shots[-1][1] - shots[0][1], ticks_per_second * span
    allowed = RATE_SHARE * expected + RATE_TICKS
    if abs(shown - expected) <= allowed:
        return None
    return ("the rate differs: from screenshot to screenshot over %.1f s the picture moved on "
            "%d ticks, the reference's timer %.0f (%.1f a second), more than %.0f from it (%d %% "
            "and %d ticks for the screenshots' timing)"
            % (span, shown, expected, ticks_per_second, allowed, round(100 * RATE_SHARE),
               RATE_TICKS))


def filtered_frame(path: str, pictures: Pictures) -> bytes:
    """A capture's rows, Sub-filtered, without PNG's filter bytes: the inflated
    data itself when every row has the Sub filter (the capture writer's
    choice), otherwise the decoded picture filtered here."""
    parts = png.parts(path)
    width, height, raw = parts.width, parts.height, parts.data
    if parts[:4] == (pictures.width, pictures.height, 8, png.RGB):
        stride = 3 * width + 1
        if raw[0::stride] == bytes([png.SUB]) * height:
            return b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(height))
    if (width, height) != (pictures.width, pictures.height):
        raise Failure("the reference's frame %s is %d x %d" % (path, width, height))
    return pictures.filtered(b"".join(png.rows(path, parts).rows))


def closest_frames(frames: Sequence[str], shots: Sequence[tuple[float, Screenshot]],
                   pictures: Pictures, progress: TerminalProgress) -> list[Found]:
    """For each screenshot: the first frame it equals, or the closest, and its
    count of differing pixels. Two lower bounds on a frame's count spare
    most frames the exact count: a sixth of the filtered bytes that differ
    (each is a pixel or its left neighbour differing, and a pixel accounts
    for at most six), and the count over every SAMPLE_EVERY-th row alone.
    The exact count walks the changes of the filtered difference where there
    are few (filled shapes) and decodes the frame where there are many
    (thin lines everywhere), each frame at most once."""
    wanted = [pictures.filtered(shot) for _, (_, _, shot) in shots]

    # The frames by a digest of their bytes: a few hundred whole frames
    # would not fit in memory comfortably.
    def digest(data: bytes) -> bytes:
        return hashlib.blake2b(data, digest_size=20).digest()

    first_with: dict[bytes, int] = {}
    for i, path in enumerate(frames):
        first_with.setdefault(digest(filtered_frame(path, pictures)), i)
    found: list[Optional[Found]] = [(first_with[digest(w)], 0) if digest(w) in first_with
                                    else None for w in wanted]
    missing = [j for j, f in enumerate(found) if f is None]
    if not missing:
        return [f for f in found if f]
    progress("%d of the screenshots equal no frame; looking for the closest among %d frames"
             % (len(missing), len(frames)))
    rows = range(0, pictures.height, SAMPLE_EVERY)
    sampled = Pictures(pictures.width, len(rows))
    stride = 3 * pictures.width

    def sample(data: bytes) -> bytes:
        return b"".join(data[y * stride:(y + 1) * stride] for y in rows)

    mine = {j: (int.from_bytes(wanted[j], "little"), sample(wanted[j]),
                int.from_bytes(shots[j][1][2], "little")) for j in missing}
    samples: list[bytes] = []
    changes: dict[int, list[int]] = {j: [] for j in missing}
    for path in frames:
        data = filtered_frame(path, pictures)
        samples.append(sample(data))
        whole = int.from_bytes(data, "little")
        for j in missing:
            changes[j].append(pictures.nonzero_bytes(mine[j][0] ^ whole))
    best: dict[int, Optional[Found]] = {j: None for j in missing}
    # The frames likeliest to be someone's closest first, so that the bounds
    # soon have a count to beat.
    order = sorted(range(len(frames)), key=lambda i: min(changes[j][i] for j in missing))
    for done, i in enumerate(order):
        needs = [j for j in missing if best[j] is None or changes[j][i] < 6 * best[j][1]]
        frame: Optional[bytes] = None
        decoded: Optional[int] = None
        for j in needs:
            so_far = best[j]
            if changes[j][i] < WALK_LIMIT:
                if so_far and sampled.differing_count(mine[j][1], samples[i]) >= so_far[1]:
                    continue
                frame = frame or filtered_frame(frames[i], pictures)
                count = pictures.differing_count(wanted[j], frame)
            else:
                if decoded is None:
                    frame = frame or filtered_frame(frames[i], pictures)
                    decoded = int.from_bytes(pictures.unfiltered(frame), "little")
                count = pictures.differing_pixel_bits(mine[j][2], decoded).bit_count()
            if so_far is None or count < so_far[1] or (count == so_far[1] and i < so_far[0]):
                best[j] = (i, count)
        progress("compared %d of %d frames" % (done + 1, len(frames)), partial=True)
    for j in missing:
        found[j] = best[j]
    return [f for f in found if f]


class ExeRoute:
    """The driver's route for .exe files, each one program run under Wine."""

    kept = "frames and screenshots"

    def __init__(self, progress: TerminalProgress) -> None:
        self.progress = progress

    def check(self, ctx: Context, job: Job, report: str, work: str) -> Outcome:
        """Refuses what cannot be run under Wine, then compares its screenshots."""
        exe = job.inputs[0]
        if not os.path.isfile(exe):
            raise Failure("%s: no such file" % exe)
        problem = windows_program_problem(exe) or missing_wine_tool()
        if problem:
            raise Failure(problem)
        return self._compared(ctx, exe, report, work)

    def _compared(self, ctx: Context, exe: str, report: str, work: str) -> Outcome:
        """The outcome for a .exe that Wine can run."""
        exercise, progress = ctx.exercise, self.progress
        per_paint = exercise.per_paint
        unit = "paint" if per_paint else "frame"
        template = wine_prefix_template(ctx.environ, progress)
        progress("running it under Wine on an X server of its own")
        with WineSession(exe, template, work, ctx.environ, ctx.runs.launcher.limits) as session:
            window = session.window()
            progress("its window showed after %.1f s; screenshots of its client area for %s s "
                     "(Wine runs on the real clock)" % (time.monotonic() - session.started,
                                                        ctx.seconds))
            shots, unsettled = stable_screenshots(session, window, ctx.seconds, progress)
        width, height = shots[0][1][:2]
        for at, (w, h, _) in shots:
            if (w, h) != (width, height):
                raise Failure("the client area changed from %d x %d to %d x %d at %.1f s"
                              % (width, height, w, h, at))
        pictures = Pictures(width, height)
        # The reference's frames over the time the screenshots span, and half as
        # much again for a start that Wine's clock and ours see differently.
        margin = CLOVER_TICKS_MARGIN if per_paint else TICKS_MARGIN
        ticks = ctx.ticks or int(
            exercise.ticks_per_second * shots[-1][0] * margin) + EXTRA_TICKS
        progress("making the reference's %ss at %d x %d over %d ticks"
                 % (unit, width, height, ticks))
        folder = os.path.join(work, "reference")
        os.makedirs(folder)
        ctx.runs.run(ctx.reference, (width, height), "ticks %d" % ticks, folder,
                     capture=folder, label="reference")
        frames = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
        found = closest_frames(frames, shots, pictures, progress)

        lines = ["under Wine: client area %d x %d, %d screenshots over %.1f s, each one two "
                 "shots in a row agreed on (%d shots left out, the next showing another "
                 "picture); the reference's %d %ss"
                 % (width, height, len(shots), shots[-1][0] - shots[0][0], unsettled,
                    len(frames), unit)]
        first_off: Optional[tuple[int, bytes, int]] = None
        far: Optional[tuple[int, tuple[int, int]]] = None
        for n, ((at, (_, _, shot)), (index, count)) in enumerate(zip(shots, found), 1):
            if count == 0:
                lines.append("screenshot %d at %.1f s: equal to reference %s"
                             % (n, at, frame_name(exercise, index)))
                continue
            lines.append("screenshot %d at %.1f s: equals no reference %s; the closest is %s, "
                         "%d pixels off" % (n, at, unit, frame_name(exercise, index), count))
            if first_off is None:
                first_off = (n, shot, index)
            if per_paint and far is None:
                closest = pictures.unfiltered(filtered_frame(frames[index], pictures))
                place = away_from_outline(closest, pictures.differing_pixels(shot, closest),
                                          pictures)
                if place:
                    far = (n, place)
        equal_shots = [(at, index) for (at, _), (index, count) in zip(shots, found) if count == 0]
        rate = shown_rate(equal_shots)
        slow_or_fast = None
        if rate is not None and not per_paint:
            lines.append("its screenshots show %.1f ticks a second (the frames they equal), the "
                         "reference's timer %.1f" % (rate, exercise.ticks_per_second))
            slow_or_fast = rate_problem(equal_shots, exercise.ticks_per_second)
            if slow_or_fast:
                lines.append("verdict: " + slow_or_fast)
        if per_paint:
            lines.append("the clover cannot be equal this way: Wine flattens the curves into "
                         "other segments than the layer does, so a correct clover differs at its "
                         "outline by some pixels in every screenshot; only the sources' check is "
                         "exact")
            equal = far is None
            lines.append("verdict: every difference lies within %d pixels of the closest paint's "
                         "outline, as Wine's curves give" % OUTLINE_REACH if far is None else
                         "verdict: screenshot %d differs at (%d, %d), away from the outline, "
                         "which Wine's curves do not explain" % (far[0], far[1][0], far[1][1]))
        else:
            equal = first_off is None and not slow_or_fast
            if equal and len(shots) > 1 and len({index for index, _ in found}) == 1:
                equal = False
                lines.append("every screenshot shows the same frame: the picture did not move")
        lines.append("note: the weaker comparison: screenshots under Wine's real clock looked up "
                     "among the reference's frames, with no trace, so no call is named and the "
                     "frames between screenshots are not seen; the sources give the exact check")
        shown = []
        if report and first_off:
            n, shot, index = first_off
            os.makedirs(report, exist_ok=True)
            tag = "%dx%d" % (width, height)
            names = ["%s-screenshot.png" % tag, "%s-reference.png" % tag, "%s-diff.png" % tag]
            stride = 3 * width

            def image(pixels: bytes) -> png.Image:
                return png.Image(width, height,
                                 [pixels[y * stride:(y + 1) * stride] for y in range(height)])

            closest = pictures.unfiltered(filtered_frame(frames[index], pictures))
            png.write(os.path.join(report, names[0]), image(shot))
            shutil.copy(frames[index], os.path.join(report, names[1]))
            png.write(os.path.join(report, names[2]),
                      pixel_difference(image(shot), image(closest))[1])
            shown.append(Shown(tag, "screenshot %d and the closest, %s"
                               % (n, frame_name(exercise, index)), names))
        return Outcome(0 if equal else 1, lines, shown)

    def verdict(self, ctx: Context, code: int) -> str:
        return CLOSE if ctx.exercise.per_paint and code == 0 else VERDICTS[code]

    def heading(self, job: Job, verdict: str, elapsed: float, batch: bool) -> str:
        return "%s: %s (%.1f s)" % (job.inputs[0], verdict, elapsed)

    def indent(self, batch: bool) -> str:
        return "  "

    def summary(self, lines: Sequence[str]) -> str:
        first = [line for line in lines if line.startswith(("verdict", "every"))]
        first += [line for line in lines if "no reference" in line] + list(lines[:1])
        return first[0]

    def done(self) -> None:
        self.progress.clear()

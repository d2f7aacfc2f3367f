"""The drawing tolerance: whether two frames that differ show the same
drawing, drawn by other arithmetic or another split of the same lines.

Two frames of one size are equivalent when

1. every pixel of either has a pixel of the same colour in the other within
   one pixel (Chebyshev distance 1: the pixel itself or one of its eight
   neighbours; on the frame's edge, the neighbours beyond it count as any
   colour, since a line moved by a pixel may leave the frame there), but
   for a few pixels that have one within two (LOOSE_SHARE of the drawn
   pixels, at least LOOSE_PIXELS), of which at most FAR_PIXELS none within
   two, and
2. every colour's amount of pixels in the student's frame is within
   AMOUNT_SHARE of the reference's, or AMOUNT_PIXELS, whichever is more.

The first rule lets a line move by a pixel (another rounding, other
products, a long line stepping where a chain of short ones turns) and lets
a line's last pixel come and go (another split of the same lines); it
fails a missing or an extra line, another colour, a stray mark, another
centre, scale or step. It cannot see a line one pixel wider, whose new
pixels all lie beside pixels of its colour: the second rule does (a rim of
1 pixel against 3 is a third of the rim's pixels). docs/checker.md gives
the cases the margins were chosen from.

Only pixels that differ can fail the first rule and change the amounts, so
both are computed on those pixels alone. A check judges its frames in the
student's run, in the layer (its judge step, platform/capture/
frame_judge.cpp), against the reference's frames kept by the reference's
run, and reads the counts back (parsed); judge here is the same rule on
pictures the checker holds, which the tests hold the layer's to. numpy
(Debian's python3-numpy) is imported when the first pair of frames is
judged here, so that a check whose report shows no pictures never loads
it.
"""

from __future__ import annotations

from typing import Any, NamedTuple, Optional

from . import png
from .failure import Failure

# A colour's amount may differ from the reference's by this share of it ...
AMOUNT_SHARE = 0.15
# ... or by this many pixels, whichever is more.
AMOUNT_PIXELS = 24
# A frame may have this share of its drawn pixels (those not of the
# reference's commonest colour, its background), or this many, whichever is
# more, whose colour the other has within two pixels but not within one.
LOOSE_SHARE = 0.005
LOOSE_PIXELS = 32
# Of those, this many may have none within two: where a narrow wedge of one
# colour closes a few pixels sooner (the clover's leaves meeting, its curves
# flattened otherwise).
FAR_PIXELS = 8
NEIGHBOURS = [(dy, dx) for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dy, dx) != (0, 0)]
RING = [(dy, dx) for dy in range(-2, 3) for dx in range(-2, 3) if max(abs(dy), abs(dx)) == 2]

Box = tuple[int, int, int, int]  # left, top, right, bottom, all inclusive


class Amount(NamedTuple):
    """A colour whose amount of pixels is beyond the margin."""

    colour: int  # 0xRRGGBB
    student: int
    reference: int


class Judgement(NamedTuple):
    """Two frames compared under the tolerance."""

    count: int  # pixels that differ
    box: Optional[Box]  # the box around them
    first: Optional[tuple[int, int]]  # the first of them, row by row
    loose: int  # pixels with no pixel of their colour within one in the other frame
    loose_limit: int  # how many of those the frame may have
    far: int  # pixels of those with none within two
    far_at: Optional[tuple[int, int]]  # the first far pixel, else the first loose one
    amounts: list[Amount]  # colours beyond the amount's margin
    sizes: Optional[tuple[tuple[int, int], tuple[int, int]]]  # when the sizes differ

    @property
    def equivalent(self) -> bool:
        return (self.sizes is None and self.far <= FAR_PIXELS and self.loose <= self.loose_limit
                and not self.amounts)


def _np() -> Any:
    try:
        import numpy
    except ImportError:
        raise Failure("frames differ, and judging them under the drawing tolerance needs "
                      "numpy (Debian's python3-numpy), which this Python lacks")
    return numpy


def decode(path: str) -> Any:
    """One of the layer's captures as a height x width array of 0xRRGGBB."""
    np = _np()
    parts = png.parts(path)
    if parts.depth != 8 or parts.colour != png.RGB:
        raise ValueError(path + ": only 8-bit RGB is read, as the layer's captures are")
    width, height = parts.width, parts.height
    raw = np.frombuffer(parts.data, np.uint8).reshape(height, 3 * width + 1)
    filters = raw[:, 0]
    if np.any((filters != png.NONE) & (filters != png.SUB)):
        raise ValueError(path + ": a row filter the layer's captures do not use")
    rgb = raw[:, 1:].reshape(height, width, 3)
    sub = filters == png.SUB
    if sub.any():
        # The Sub filter stores each byte less the one a pixel to its left: a
        # running sum along the row, modulo 256, undoes it.
        rgb = rgb.copy()
        rgb[sub] = np.cumsum(rgb[sub], axis=1, dtype=np.uint8)
    return pictures_of(rgb)


def pictures_of(rgb: Any) -> Any:
    """A height x width x 3 array of bytes as 0xRRGGBB integers."""
    np = _np()
    height, width = rgb.shape[:2]
    wide = np.zeros((height, width, 4), np.uint8)
    wide[..., 0], wide[..., 1], wide[..., 2] = rgb[..., 2], rgb[..., 1], rgb[..., 0]
    return wide.view("<u4").reshape(height, width)


# A colour no pixel has (pixels are 0xRRGGBB): what lies beyond the frame.
BEYOND = 0xFF000000


def _unmatched(p: Any, q: Any, ys: Any, xs: Any, around: Any = NEIGHBOURS) -> Any:
    """Which of the pixels (YS, XS), all differing, of P have no pixel of
    their colour in Q at the places AROUND them (the eight neighbours, or
    the ring two pixels away). What lies beyond the frame's edge is not
    seen and may be anything, since a line moved by a pixel may leave the
    frame there."""
    np = _np()
    height, width = q.shape
    padded = np.full((height + 4, width + 4), BEYOND, np.uint32)
    padded[2:-2, 2:-2] = q
    flat = padded.ravel()
    at = (ys + 2) * (width + 4) + (xs + 2)
    colour = p[ys, xs]
    matched = np.zeros(len(ys), bool)
    for dy, dx in around:
        seen = flat[at + dy * (width + 4) + dx]
        matched |= (seen == colour) | (seen == BEYOND)
    return ~matched


def _far(p: Any, q: Any, ys: Any, xs: Any) -> tuple[Any, Any]:
    """Of the differing pixels (YS, XS) of P: which have no pixel of their
    colour in Q within one pixel, and which of those none within two."""
    loose = _unmatched(p, q, ys, xs)
    far = loose.copy()
    far[loose] = _unmatched(p, q, ys[loose], xs[loose], RING)
    return loose, far


def judge(student: Any, reference: Any) -> Judgement:
    """The student's frame against the reference's, both as decode gives them."""
    np = _np()
    if student.shape != reference.shape:
        (sh, sw), (rh, rw) = student.shape, reference.shape
        return Judgement(0, None, None, 0, 0, 0, None, [], ((sw, sh), (rw, rh)))
    ys, xs = np.nonzero(student != reference)
    if not len(ys):
        return Judgement(0, None, None, 0, 0, 0, None, [], None)
    box = (int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max()))
    sloose, sfar = _far(student, reference, ys, xs)
    rloose, rfar = _far(reference, student, ys, xs)
    loose, far = sloose | rloose, sfar | rfar
    loose_count, far_count = int(loose.sum()), int(far.sum())
    out = far if far_count else loose
    out_at = None
    if loose_count:
        i = int(np.argmax(out))
        out_at = (int(xs[i]), int(ys[i]))
    # A colour's amount changes only where the frames differ.
    change: dict[int, int] = {}
    for picture, sign in ((student, 1), (reference, -1)):
        colours, counts = np.unique(picture[ys, xs], return_counts=True)
        for colour, n in zip(colours.tolist(), counts.tolist()):
            change[colour] = change.get(colour, 0) + sign * n
    amounts = []
    for colour, delta in sorted(change.items()):
        if not delta:
            continue
        # Only a change beyond the margin's floor needs the colour's amount.
        if abs(delta) <= AMOUNT_PIXELS:
            continue
        theirs = int(np.count_nonzero(reference == colour))
        if abs(delta) > max(AMOUNT_PIXELS, AMOUNT_SHARE * theirs):
            amounts.append(Amount(colour, theirs + delta, theirs))
    limit = LOOSE_PIXELS
    if loose_count > LOOSE_PIXELS and far_count <= FAR_PIXELS:
        colours, counts = np.unique(reference[::4, ::4], return_counts=True)
        background = colours[np.argmax(counts)]
        limit = max(LOOSE_PIXELS, int(LOOSE_SHARE * np.count_nonzero(reference != background)))
    return Judgement(len(ys), box, (int(xs[0]), int(ys[0])), loose_count, limit, far_count,
                     out_at, amounts, None)


def parsed(line: str) -> Judgement:
    """The judgement of the layer's judge step, from its line (the same
    rule, counted in the student's run: platform/capture/frame_judge.h)."""
    words = line.split()
    if words == ["same"]:
        return Judgement(0, None, None, 0, 0, 0, None, [], None)
    if words and words[0] == "sizes" and len(words) == 5:
        sw, sh, rw, rh = map(int, words[1:])
        return Judgement(0, None, None, 0, 0, 0, None, [], ((sw, sh), (rw, rh)))
    if len(words) < 13 or words[0] != "judged":
        raise ValueError("not a judge step's line: %r" % line)
    count, left, top, right, bottom, x, y, loose, limit, far = map(int, words[1:11])
    out_at = None if words[11] == "-" else (int(words[11]), int(words[12]))
    amounts = []
    for word in words[13:]:
        colour, student, reference = word.split(":")
        amounts.append(Amount(int(colour, 16), int(student), int(reference)))
    return Judgement(count, (left, top, right, bottom), (x, y), loose, limit, far, out_at,
                     amounts, None)


def judge_files(student: str, reference: str) -> Judgement:
    """judge on two captures."""
    return judge(decode(student), decode(reference))


def difference_picture(student: Any, reference: Any) -> Any:
    """Red where the frames differ, the reference faded elsewhere, as a
    height x width x 3 array of bytes (frames of one size)."""
    np = _np()
    rgb = np.stack([(reference >> 16) & 255, (reference >> 8) & 255, reference & 255], axis=-1)
    faded = (255 - (255 - rgb) // 4).astype(np.uint8)
    faded[student != reference] = (255, 0, 0)
    return faded


def rgb_of(picture: Any) -> Any:
    """0xRRGGBB integers back as a height x width x 3 array of bytes."""
    np = _np()
    return np.stack([(picture >> 16) & 255, (picture >> 8) & 255, picture & 255],
                    axis=-1).astype(np.uint8)


def image_of(rgb: Any, zoom: int = 1) -> png.Image:
    """An array of bytes as the Image png.write takes, each pixel ZOOM x ZOOM."""
    np = _np()
    if zoom > 1:
        rgb = np.repeat(np.repeat(rgb, zoom, axis=0), zoom, axis=1)
    height, width = rgb.shape[:2]
    return png.Image(width, height, [bytes(row) for row in rgb.reshape(height, 3 * width)])

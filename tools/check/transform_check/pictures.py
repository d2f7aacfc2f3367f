"""Picture arithmetic: pixels that differ, counted and drawn, and the
whole-picture integer operations the Wine route's lookups are made of.

The Wine route compares frames in the form the captures store them: each
row less itself shifted by one pixel (PNG's Sub filter). A screenshot
filtered so once is then one bytes comparison against a frame's inflated
data. Whole pictures are handled as Python integers, eight bits a byte, so
that a step over every byte is one integer operation instead of a loop in
Python.
"""

from __future__ import annotations

import re
from typing import Optional

from .png import Image

# A byte of the reference's picture, faded for the picture of the difference.
FADED = bytes(255 - (255 - v) // 4 for v in range(256))
RED = b"\xff\x00\x00"
BLANK = b"\xff\xff\xff"  # where neither of two frames of two sizes has a pixel
OUTLINE_REACH = 3  # pixels each way in which the clover's paint changes colour


def pixel_difference(student: Image, reference: Image) -> tuple[int, Image]:
    """The count of differing pixels and a picture of them: red where the
    frames differ, the reference faded elsewhere. Frames of one size are
    compared row by row, and only a row that differs pixel by pixel."""
    if (student.width, student.height) != (reference.width, reference.height):
        return _pixel_difference_of_sizes(student, reference)
    count, rows = 0, []
    for s, r in zip(student.rows, reference.rows):
        out = bytearray(r.translate(FADED))
        if s != r:
            changed = (int.from_bytes(s, "big") ^ int.from_bytes(r, "big")).to_bytes(len(r), "big")
            differing = {m.start() // 3 for m in re.finditer(rb"[^\x00]", changed)}
            count += len(differing)
            for x in differing:
                out[3 * x:3 * x + 3] = RED
        rows.append(bytes(out))
    return count, Image(reference.width, reference.height, rows)


def _pixel_difference_of_sizes(student: Image, reference: Image) -> tuple[int, Image]:
    """pixel_difference for frames of two sizes: a pixel that only one of
    them has differs; one that neither has (one frame wider, the other
    taller) is blank."""
    sw, sh, srows = student
    rw, rh, rrows = reference
    width, height = max(sw, rw), max(sh, rh)
    count, rows = 0, []
    for y in range(height):
        out = bytearray()
        for x in range(width):
            s = srows[y][3 * x:3 * x + 3] if y < sh and x < sw else None
            r = rrows[y][3 * x:3 * x + 3] if y < rh and x < rw else None
            if s != r:
                count += 1
                out += RED
            else:
                out += r.translate(FADED) if r else BLANK
        rows.append(bytes(out))
    return count, Image(width, height, rows)


class Pictures:
    """Whole-picture operations for one size, on pictures as integers (RGB
    bytes, little-endian), with the masks they need made once."""

    def __init__(self, width: int, height: int) -> None:
        self.width, self.height = width, height
        self.length = 3 * width * height
        self.low = int.from_bytes(b"\x7f" * self.length, "little")
        self.high = int.from_bytes(b"\x80" * self.length, "little")
        self.pixel_start = int.from_bytes(b"\x80\x00\x00" * (width * height), "little")
        self._masks: dict[int, int] = {}

    def _after(self, n: int) -> int:
        """Ones on every pixel at least N pixels from the start of its row."""
        if n not in self._masks:
            row = b"\x00" * (3 * min(n, self.width)) + b"\xff" * (3 * max(0, self.width - n))
            self._masks[n] = int.from_bytes(row * self.height, "little")
        return self._masks[n]

    def _add(self, a: int, b: int) -> int:
        """Bytewise sums modulo 256: seven bits added, the eighth by XOR."""
        return ((a & self.low) + (b & self.low)) ^ ((a ^ b) & self.high)

    def _subtract(self, a: int, b: int) -> int:
        """Bytewise differences modulo 256: each byte borrows from its own
        eighth bit, set beforehand, never from the byte above."""
        return ((a | self.high) - (b & self.low)) ^ ((a ^ ~b) & self.high)

    def _nonzero(self, x: int) -> int:
        """The eighth bit of every byte of X that is not zero."""
        return (((x & self.low) + self.low) | x) & self.high

    def filtered(self, pixels: bytes) -> bytes:
        """PNG's Sub filter on every row: each byte less the same channel's
        byte one pixel to the left."""
        x = int.from_bytes(pixels, "little")
        return self._subtract(x, (x << 24) & self._after(1)).to_bytes(self.length, "little")

    def unfiltered(self, data: bytes) -> bytes:
        """The filter undone: a running sum along each row, in doubling steps."""
        x, n = int.from_bytes(data, "little"), 1
        while n < self.width:
            x = self._add(x, (x << 24 * n) & self._after(n))
            n *= 2
        return x.to_bytes(self.length, "little")

    def nonzero_bytes(self, x: int) -> int:
        """How many bytes of X are not zero."""
        return self._nonzero(x).bit_count()

    def differing_count(self, a: bytes, b: bytes) -> int:
        """The count of pixels that differ between two pictures given filtered.
        Their difference, filtered, is the difference of the two (the filter
        subtracts, modulo 256 like the difference), and is not zero only
        where the difference changes along a row: the running sums are
        taken at those places alone, and a pixel differs where one is not
        zero."""
        delta = self._subtract(int.from_bytes(a, "little"), int.from_bytes(b, "little"))
        data = delta.to_bytes(self.length, "little")
        width, count, row, sums, start, last = self.width, 0, -1, [0, 0, 0], 0, -1
        for m in re.finditer(rb"[^\x00]", data):
            i = m.start()
            pixel = i // 3
            if pixel != last:
                # The difference from the last changing pixel up to this one.
                on, start, last = last >= 0 and any(sums), last, pixel
                if pixel // width != row:
                    if on:
                        count += (row + 1) * width - start
                    row, sums = pixel // width, [0, 0, 0]
                elif on:
                    count += pixel - start
            sums[i - 3 * pixel] = (sums[i - 3 * pixel] + data[i]) & 0xFF
        if last >= 0 and any(sums):
            count += (row + 1) * width - last
        return count

    def differing_pixel_bits(self, a: int, b: int) -> int:
        """The pixels that differ between two pictures given as integers, as
        the eighth bit of their first byte."""
        y = self._nonzero(a ^ b)
        return (y | y >> 8 | y >> 16) & self.pixel_start

    def differing_pixels(self, a: bytes, b: bytes) -> int:
        """differing_pixel_bits of two pictures given as RGB bytes."""
        return self.differing_pixel_bits(int.from_bytes(a, "little"), int.from_bytes(b, "little"))


def away_from_outline(pixels: bytes, off: int, pictures: Pictures) -> Optional[tuple[int, int]]:
    """A pixel of OFF whose neighbourhood in the frame PIXELS, OUTLINE_REACH
    pixels each way, is of one colour: a difference that no way of drawing
    the same outline's curves explains. None when there is none."""
    width, height = pictures.width, pictures.height
    for m in re.finditer(rb"[^\x00]", off.to_bytes(pictures.length, "little")):
        x, y = (m.start() // 3) % width, (m.start() // 3) // width
        colours = set()
        for v in range(max(0, y - OUTLINE_REACH), min(height, y + OUTLINE_REACH + 1)):
            row = 3 * width * v
            for u in range(max(0, x - OUTLINE_REACH), min(width, x + OUTLINE_REACH + 1)):
                colours.add(pixels[row + 3 * u:row + 3 * u + 3])
        if len(colours) == 1:
            return x, y
    return None

"""PNG files as the layer's captures write them: read, and written for the report.

The capture writer (platform/capture/png_file.cpp) writes 8-bit RGB and
gives every row PNG's Sub filter, and every PNG file the checker reads is
one of its captures (the Wine route's screenshots come from xwd, not as
PNG), so only those are decoded here, and the None filter, which costs
nothing; any other file is refused with what it holds.
"""

from __future__ import annotations

import struct
import zlib
from typing import NamedTuple

SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB = 2  # PNG's colour type for 8-bit-a-channel RGB without alpha
NONE, SUB = 0, 1  # the row filters decoded


class Png(NamedTuple):
    """A PNG file's header fields and its inflated image data."""

    width: int
    height: int
    depth: int
    colour: int
    data: bytes


class Image(NamedTuple):
    """A picture as rows of RGB bytes, 3 a pixel."""

    width: int
    height: int
    rows: list[bytes]


def parts(path: str) -> Png:
    """The header and the inflated data of a PNG file, its chunks walked once."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError(path + ": not a PNG file")
    pos, idat, header = 8, [], (0, 0, 0, 0)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    return Png(*header, zlib.decompress(b"".join(idat)))


def read(path: str) -> Image:
    """The picture of one of the layer's captures."""
    return rows(path, parts(path))


def rows(path: str, png: Png) -> Image:
    """The rows of RGB bytes of a capture's inflated data."""
    if png.depth != 8 or png.colour != RGB:
        raise ValueError(path + ": only 8-bit RGB is read, as the layer's captures are")
    stride = 3 * png.width
    out = []
    for y in range(png.height):
        start = y * (stride + 1)
        kind = png.data[start]
        line = png.data[start + 1:start + 1 + stride]
        if kind == SUB:
            line = undone_sub(line)
        elif kind != NONE:
            raise ValueError("%s: row %d has PNG filter %d, which the layer's captures do not use"
                             % (path, y, kind))
        out.append(bytes(line))
    return Image(png.width, png.height, out)


def undone_sub(line: bytes) -> bytes:
    """A row stored as each byte less the one a pixel to its left (the filter
    the layer writes), decoded: each byte is the running sum of its channel's
    differences, modulo 256. The row is added up as one integer with each
    byte in a 32-bit field of its own (a row would need 16 million pixels
    for a sum to carry into the next field): added to itself shifted one pixel,
    then two, four and so on, each field ends up holding the sum of its
    channel's bytes from the row's start, in a few additions of the whole
    row instead of a loop over its bytes in Python."""
    spread = bytearray(4 * len(line))
    spread[0::4] = line
    sums = int.from_bytes(spread, "little")
    bits = 32 * len(line)
    whole = (1 << bits) - 1
    shift = 32 * 3
    while shift < bits:
        sums = (sums + (sums << shift)) & whole
        shift *= 2
    return sums.to_bytes(4 * len(line), "little")[0::4]


def write(path: str, image: Image) -> None:
    """An RGB picture as a PNG file, its rows unfiltered."""
    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in image.rows)
    with open(path, "wb") as f:
        f.write(SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, RGB, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))

"""xwd's window dumps, the Wine route's screenshots, as RGB bytes."""

from __future__ import annotations

import struct

from .failure import Failure

HEADER_FIELDS = 25  # 32-bit big-endian fields before the window's name
Z_PIXMAP = 2


def read_xwd(data: bytes) -> tuple[int, int, bytes]:
    """(width, height, RGB bytes) of xwd's dump of a 32-bit ZPixmap, as Xvfb
    at depth 24 gives."""
    if len(data) < 4 * HEADER_FIELDS:
        raise Failure("xwd gave no picture")
    field = struct.unpack(">25I", data[:4 * HEADER_FIELDS])
    width, height, order, bits, line = field[4], field[5], field[7], field[11], field[12]
    masks = field[14:17]
    if field[2] != Z_PIXMAP or bits != 32 or any(
            m not in (0xFF, 0xFF00, 0xFF0000, 0xFF000000) for m in masks):
        raise Failure("xwd gave a picture format the checker does not read (%d bits a pixel)"
                      % bits)
    # The header, the window's name, then a colour map of 12 bytes an entry.
    start = field[0] + field[19] * 12
    out = bytearray(width * height * 3)
    for channel, mask in enumerate(masks):
        shift = mask.bit_length() - 8
        place = shift // 8 if order == 0 else 3 - shift // 8
        for y in range(height):
            row = data[start + y * line:start + y * line + 4 * width]
            out[3 * width * y + channel:3 * width * (y + 1):3] = row[place::4]
    return width, height, bytes(out)

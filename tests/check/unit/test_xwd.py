"""xwd's dumps read on small synthetic ones."""

import struct
import unittest

from transform_check.failure import Failure
from transform_check.xwd import read_xwd

PIXELS = [[(0x10, 0x20, 0x30), (0xFF, 0x00, 0x80)],
          [(0x01, 0x02, 0x03), (0xAA, 0xBB, 0xCC)],
          [(0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF)]]
RGB = b"".join(bytes(p) for row in PIXELS for p in row)


def dump(byte_order=1, masks=(0xFF0000, 0xFF00, 0xFF), pad=8, colours=2, fmt=2, bits=32,
         name=b"xwdump\0"):
    """A dump of PIXELS as xwd writes one: the header, the window's name, a
    colour map of COLOURS entries, then rows of 4-byte pixels padded by PAD bytes."""
    height, width = len(PIXELS), len(PIXELS[0])
    line = 4 * width + pad
    fields = [100 + len(name), 7, fmt, 24, width, height, 0, byte_order, 32, byte_order, 32,
              bits, line, 4, *masks, 8, colours, colours, width, height, 0, 0, 0]
    data = struct.pack(">25I", *fields) + name + b"\x55" * (12 * colours)
    for row in PIXELS:
        for r, g, b in row:
            value = 0
            for channel, mask in zip((r, g, b), masks):
                value |= channel << (mask.bit_length() - 8)
            data += struct.pack(">I" if byte_order else "<I", value)
        data += b"\xee" * pad
    return data


class Xwd(unittest.TestCase):
    def test_dumps_read(self):
        for name, data in [
            ("most significant byte first", dump(byte_order=1)),
            ("least significant byte first", dump(byte_order=0)),
            ("blue in the high byte", dump(masks=(0xFF, 0xFF00, 0xFF0000))),
            ("no padding, no colour map", dump(pad=0, colours=0)),
        ]:
            with self.subTest(name):
                self.assertEqual(read_xwd(data), (2, 3, RGB))

    def test_other_dumps_refused(self):
        for name, data in [
            ("too short", dump()[:99]),
            ("24 bits a pixel", dump(bits=24)),
            ("an XY pixmap", dump(fmt=1)),
            ("a mask not on a byte", dump(masks=(0xFF0, 0xFF00, 0xFF))),
        ]:
            with self.subTest(name):
                with self.assertRaises(Failure):
                    read_xwd(data)


if __name__ == "__main__":
    unittest.main()

"""Reading the layer's captures: the Sub filter undone, and other files refused."""

import os
import random
import struct
import tempfile
import unittest
import zlib
from pathlib import Path

from transform_check import png


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_file(path, width, height, filtered_rows, colour=2, idat_parts=1):
    """A PNG file of rows already filtered, each with its filter byte first,
    its data split into IDAT_PARTS chunks."""
    data = zlib.compress(b"".join(filtered_rows))
    step = -(-len(data) // idat_parts)
    with open(path, "wb") as f:
        f.write(png.SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour,
                                                           0, 0, 0)))
        for i in range(0, len(data), step):
            f.write(chunk(b"IDAT", data[i:i + step]))
        f.write(chunk(b"IEND", b""))


def sub_row(row):
    return b"\x01" + bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 0xFF
                           for i in range(len(row)))


class Captures(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "frame.png")

    def tearDown(self):
        self.folder.cleanup()

    def test_undone_sub_against_a_plain_running_sum(self):
        rng = random.Random(5)
        for pixels in (1, 2, 3, 7, 100):
            with self.subTest(pixels=pixels):
                row = bytes(rng.randrange(256) for _ in range(3 * pixels))
                self.assertEqual(png.undone_sub(sub_row(row)[1:]), row)

    def test_rows_sub_filtered_or_not_read_back(self):
        rng = random.Random(6)
        width, height = 9, 5
        rows = [bytes(rng.randrange(256) for _ in range(3 * width)) for _ in range(height)]
        for name, filtered, parts in [
            ("every row Sub, as the layer writes", [sub_row(r) for r in rows], 1),
            ("the data in several chunks", [sub_row(r) for r in rows], 3),
            ("rows unfiltered and Sub mixed",
             [b"\x00" + r if y % 2 else sub_row(r) for y, r in enumerate(rows)], 1),
        ]:
            with self.subTest(name):
                png_file(self.path, width, height, filtered, idat_parts=parts)
                self.assertEqual(png.read(self.path), png.Image(width, height, rows))

    def test_what_the_report_writes_reads_back(self):
        image = png.Image(2, 2, [b"\x01\x02\x03\xff\xfe\xfd", b"\x00" * 6])
        png.write(self.path, image)
        self.assertEqual(png.read(self.path), image)

    def test_files_the_layer_does_not_write_are_refused(self):
        for name, write, message in [
            ("the Up filter", lambda: png_file(self.path, 1, 1, [b"\x02abc"]), "PNG filter 2"),
            ("the Paeth filter", lambda: png_file(self.path, 1, 1, [b"\x04abc"]), "PNG filter 4"),
            ("RGBA", lambda: png_file(self.path, 1, 1, [b"\x00abcd"], colour=6), "8-bit RGB"),
            ("not PNG", lambda: Path(self.path).write_bytes(b"GIF89a"), "not a PNG file"),
        ]:
            with self.subTest(name):
                write()
                with self.assertRaisesRegex(ValueError, message):
                    png.read(self.path)


if __name__ == "__main__":
    unittest.main()

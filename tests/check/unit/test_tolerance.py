"""The drawing tolerance on small pictures: a table of pairs that are
equivalent and pairs that are not, and the fast judgement against a plain
one pixel by pixel on random pictures."""

import os
import random
import struct
import subprocess
import tempfile
import unittest
import zlib

import numpy as np

from transform_check import png
from transform_check.tolerance import (AMOUNT_PIXELS, AMOUNT_SHARE, FAR_PIXELS, LOOSE_PIXELS,
                                       LOOSE_SHARE, decode, judge, judge_files, parsed)

WHITE, BLACK, RED, GREY = 0xFFFFFF, 0x000000, 0xFF0000, 0xC0C0C0


def picture(*strokes, size=(60, 20), background=WHITE):
    """A picture of SIZE: the background, then each stroke (colour, pixels)."""
    out = np.full((size[1], size[0]), background, np.uint32)
    for colour, pixels in strokes:
        for x, y in pixels:
            if 0 <= x < size[0] and 0 <= y < size[1]:
                out[y, x] = colour
    return out


def row(y, x0, x1):
    return [(x, y) for x in range(x0, x1 + 1)]


def column(x, y0, y1):
    return [(x, y) for y in range(y0, y1 + 1)]


REFERENCE = picture((BLACK, row(8, 2, 57)), (RED, column(30, 2, 17)))


class Table(unittest.TestCase):
    def test_pairs(self):
        for name, student, equivalent in [
            ("the same picture", REFERENCE, True),
            ("a line a pixel lower", picture((BLACK, row(9, 2, 57)), (RED, column(30, 2, 17))),
             True),
            ("a line's last pixel left out (another split)",
             picture((BLACK, row(8, 2, 56)), (RED, column(30, 2, 17))), True),
            ("a line in two halves, the second a pixel lower (another rounding)",
             picture((BLACK, row(8, 2, 29) + row(9, 30, 57)), (RED, column(30, 2, 17))), True),
            ("a stray pixel", picture((BLACK, row(8, 2, 57) + [(5, 16)]),
                                      (RED, column(30, 2, 17))), True),
            ("a line two pixels lower", picture((BLACK, row(10, 2, 57)),
                                                (RED, column(30, 2, 17))), False),
            ("a line three pixels lower", picture((BLACK, row(11, 2, 57)),
                                                  (RED, column(30, 2, 17))), False),
            ("a line one pixel wider", picture((BLACK, row(8, 2, 57) + row(9, 2, 57)),
                                               (RED, column(30, 2, 17))), False),
            ("a line missing", picture((RED, column(30, 2, 17))), False),
            ("an extra line", picture((BLACK, row(8, 2, 57) + row(15, 40, 51)),
                                      (RED, column(30, 2, 17))), False),
            ("another colour", picture((BLACK, row(8, 2, 57)), (GREY, column(30, 2, 17))),
             False),
            ("another background", picture((BLACK, row(8, 2, 57)), (RED, column(30, 2, 17)),
                                           background=GREY), False),
            ("a smear of another colour on the background",
             picture((BLACK, row(8, 2, 57)), (RED, column(30, 2, 17)),
                     (GREY, row(16, 40, 44) + row(17, 40, 44))), False),
            ("another size", picture((BLACK, row(8, 2, 57)), (RED, column(30, 2, 17)),
                                     size=(60, 21)), False),
        ]:
            with self.subTest(name):
                self.assertEqual(judge(student, REFERENCE).equivalent, equivalent)

    def test_the_edge(self):
        reference = picture((BLACK, row(0, 10, 19) + row(8, 2, 57)))
        student = picture((BLACK, row(8, 2, 57)))
        self.assertTrue(judge(student, reference).equivalent,
                        "a line along the edge moved out of the frame")

    def test_what_a_judgement_says(self):
        student = picture((BLACK, row(8, 2, 57)), (RED, column(30, 2, 17)),
                          (BLACK, row(16, 40, 51)))
        j = judge(student, REFERENCE)
        self.assertEqual((j.count, j.box, j.first, j.far, j.far_at),
                         (12, (40, 16, 51, 16), (40, 16), 12, (40, 16)))
        wider = judge(picture((BLACK, row(8, 2, 57) + row(9, 2, 57)),
                              (RED, column(30, 2, 17))), REFERENCE)
        # Every new pixel lies beside one of its colour: only the amount
        # sees it (the red line crosses both rows).
        self.assertEqual((wider.loose, [tuple(a) for a in wider.amounts]), (0, [(BLACK, 110, 55)]))


def plain(student, reference):
    """The tolerance's rule pixel by pixel: (count, loose, far, colours
    beyond the amount's margin, equivalent)."""
    height, width = reference.shape
    s, r = student.tolist(), reference.tolist()

    def within(p, q, x, y, reach):
        for v in range(y - reach, y + reach + 1):
            for u in range(x - reach, x + reach + 1):
                if not (0 <= u < width and 0 <= v < height) or q[v][u] == p[y][x]:
                    return True
        return False
    count = loose = far = 0
    for y in range(height):
        for x in range(width):
            if s[y][x] == r[y][x]:
                continue
            count += 1
            if not (within(s, r, x, y, 1) and within(r, s, x, y, 1)):
                loose += 1
                if not (within(s, r, x, y, 2) and within(r, s, x, y, 2)):
                    far += 1
    colours = {c for line in s + r for c in line}
    amounts = []
    for c in sorted(colours):
        ns = sum(line.count(c) for line in s)
        nr = sum(line.count(c) for line in r)
        if abs(ns - nr) > max(AMOUNT_PIXELS, AMOUNT_SHARE * nr):
            amounts.append(c)
    values = [c for line in r[::4] for c in line[::4]]
    background = max(sorted(set(values)), key=values.count)
    drawn = sum(1 for line in r for c in line if c != background)
    limit = max(LOOSE_PIXELS, int(LOOSE_SHARE * drawn))
    return count, loose, far, amounts, far <= FAR_PIXELS and loose <= limit and not amounts


class AgainstPlain(unittest.TestCase):
    def test_random_pictures(self):
        rng = random.Random(29)
        for n in range(150):
            width, height = rng.randrange(1, 40), rng.randrange(1, 30)
            palette = [rng.randrange(1 << 24) for _ in range(rng.randrange(1, 4))]
            reference = np.array([[rng.choice(palette) if rng.random() < 0.2 else palette[0]
                                   for _ in range(width)] for _ in range(height)], np.uint32)
            student = reference.copy()
            for _ in range(rng.randrange(0, 3 * width)):
                x, y = rng.randrange(width), rng.randrange(height)
                if rng.random() < 0.5 and x + 1 < width:
                    student[y, x + 1] = reference[y, x]  # a pixel moved
                else:
                    student[y, x] = rng.choice(palette)
            with self.subTest(n=n):
                j = judge(student, reference)
                self.assertEqual((j.count, j.loose, j.far, [a.colour for a in j.amounts],
                                  j.equivalent), plain(student, reference))


class Decode(unittest.TestCase):
    def test_none_and_sub_rows(self):
        pixels = [[(10, 20, 30), (200, 100, 0), (255, 255, 255)],
                  [(0, 0, 0), (1, 2, 3), (250, 1, 128)]]
        with tempfile.TemporaryDirectory() as folder:
            plain_file = os.path.join(folder, "none.png")
            png.write(plain_file, png.Image(3, 2, [bytes(v for p in line for v in p)
                                                   for line in pixels]))
            # The second row Sub-filtered, as the layer writes its captures.
            sub = bytearray()
            for i, line in enumerate(pixels):
                data = bytes(v for p in line for v in p)
                if i == 1:
                    data = bytes(data[k] if k < 3 else (data[k] - data[k - 3]) & 255
                                 for k in range(len(data)))
                sub += bytes([i]) + data
            sub_file = os.path.join(folder, "sub.png")
            with open(plain_file, "rb") as f:
                body = f.read()
            header = body[:body.index(b"IDAT") - 4]
            idat = zlib.compress(bytes(sub))
            with open(sub_file, "wb") as f:
                f.write(header + struct.pack(">I", len(idat)) + b"IDAT" + idat
                        + struct.pack(">I", zlib.crc32(b"IDAT" + idat) & 0xFFFFFFFF)
                        + b"\0\0\0\0IEND\xaeB`\x82")
            expected = [[(r << 16) | (g << 8) | b for r, g, b in line] for line in pixels]
            for path in (plain_file, sub_file):
                with self.subTest(path=os.path.basename(path)):
                    self.assertEqual(decode(path).tolist(), expected)


class LayerLines(unittest.TestCase):
    """The judge step's lines (platform/capture/frame_judge.h) read back."""

    def test_each_kind_of_line(self):
        for line, expected, equivalent in [
            ("same", (0, None, None, 0, 0, 0, None, [], None), True),
            ("sizes 60 21 60 20", (0, None, None, 0, 0, 0, None, [], ((60, 21), (60, 20))), False),
            ("judged 12 40 16 51 16 40 16 12 32 12 40 16",
             (12, (40, 16, 51, 16), (40, 16), 12, 32, 12, (40, 16), [], None), False),
            ("judged 55 2 9 57 9 2 9 0 32 0 - - 000000:110:55",
             (55, (2, 9, 57, 9), (2, 9), 0, 32, 0, None, [(0, 110, 55)], None), False),
            ("judged 40 1 2 3 4 1 2 30 32 0 1 2", (40, (1, 2, 3, 4), (1, 2), 30, 32, 0, (1, 2), [],
                                                    None), True),
        ]:
            with self.subTest(line):
                j = parsed(line)
                self.assertEqual((j.count, j.box, j.first, j.loose, j.loose_limit,
                                  j.far, j.far_at, [tuple(a) for a in j.amounts], j.sizes),
                                 expected)
                self.assertEqual(j.equivalent, equivalent)

    def test_a_line_of_something_else_is_refused(self):
        for line in ["", "judged 1 2", "fingerprint"]:
            with self.subTest(line), self.assertRaises(ValueError):
                parsed(line)


@unittest.skipUnless(os.environ.get("TRANSFORM_CHECK_PROGRAMS"),
                     "needs the built programs (TRANSFORM_CHECK_PROGRAMS)")
class LayerAgainstThis(unittest.TestCase):
    """The layer's judge step and judge here on the same real frames: each
    program's frames against its own a tick later (lines moved, a clover
    turned), every count the same."""

    def test_a_tick_apart(self):
        programs = os.environ["TRANSFORM_CHECK_PROGRAMS"]
        for name, client in [("gridspin", "640x480"), ("wavetilt", "784x561"),
                             ("cloverspin", "480x400")]:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                def run(script):
                    env = dict(os.environ, PLATFORM_BACKEND="headless", PLATFORM_CLIENT=client,
                               PLATFORM_SCRIPT=script)
                    subprocess.run([os.path.join(programs, name)], env=env, cwd=folder,
                                   check=True)
                run(";".join("ticks %d; frame F; capture r%d" % (i and 1, i) for i in range(8)))
                run("ticks 1;" + ";".join("ticks %d; judge F j; capture s%d" % (i and 1, i)
                                          for i in range(8)))
                with open(os.path.join(folder, "j")) as f:
                    lines = f.read().splitlines()
                self.assertEqual(len(lines), 8)
                for i, line in enumerate(lines):
                    self.assertEqual(parsed(line), judge_files(*(
                        os.path.join(folder, "%s%d" % (who, i)) for who in "sr")), i)

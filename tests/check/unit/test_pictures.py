"""The picture arithmetic against a plain count pixel by pixel, on random pictures."""

import random
import unittest

from transform_check.pictures import (BLANK, FADED, OUTLINE_REACH, RED, Pictures,
                                      away_from_outline, pixel_difference)
from transform_check.png import Image

# Small sizes whose widths take the doubling steps 0, 1, 2 and several times.
SIZES = [(1, 1), (2, 3), (5, 4), (17, 6), (64, 3)]


def random_picture(rng, width, height):
    """RGB bytes of a few colours in runs along the rows, as frames are, with
    some noise."""
    palette = [bytes(rng.randrange(256) for _ in range(3)) for _ in range(3)]
    out = bytearray()
    colour = rng.choice(palette)
    for _ in range(width * height):
        if rng.random() < 0.2:
            colour = rng.choice(palette)
        out += colour if rng.random() < 0.9 else bytes(rng.randrange(256) for _ in range(3))
    return bytes(out)


def changed(rng, pixels, share):
    """PIXELS with about SHARE of its pixels changed, some in one channel only
    and some by 0x80 or 0xFF, where a borrow or a carry would show."""
    out = bytearray(pixels)
    for p in range(len(pixels) // 3):
        if rng.random() < share:
            channel = rng.randrange(3)
            out[3 * p + channel] = (out[3 * p + channel] + rng.choice((1, 0x80, 0xFF, 77))) & 0xFF
            if rng.random() < 0.3:
                out[3 * p + (channel + 1) % 3] ^= 0x01
    return bytes(out)


def pixel_at(pixels, width, x, y):
    return pixels[3 * (y * width + x):3 * (y * width + x) + 3]


def plain_count(a, b):
    return sum(a[i:i + 3] != b[i:i + 3] for i in range(0, len(a), 3))


def plain_sub(pixels, width):
    """PNG's Sub filter a byte at a time."""
    out = bytearray(pixels)
    for i in range(len(pixels)):
        if i % (3 * width) >= 3:
            out[i] = (pixels[i] - pixels[i - 3]) & 0xFF
    return bytes(out)


def rows_of(pixels, width, height):
    return Image(width, height, [pixels[3 * width * y:3 * width * (y + 1)] for y in range(height)])


def cases(seed_base):
    """(a, b, width, height) of each size: equal, a few pixels changed, most changed."""
    for n, (width, height) in enumerate(SIZES):
        for share in (0.0, 0.05, 0.7):
            rng = random.Random(seed_base + 10 * n + int(share * 10))
            a = random_picture(rng, width, height)
            yield (width, height, share), a, changed(rng, a, share), width, height


class WholePictures(unittest.TestCase):
    def test_filtered_is_the_sub_filter_and_unfiltered_undoes_it(self):
        for case, a, _, width, height in cases(1):
            with self.subTest(case):
                pictures = Pictures(width, height)
                self.assertEqual(pictures.filtered(a), plain_sub(a, width))
                self.assertEqual(pictures.unfiltered(pictures.filtered(a)), a)

    def test_counts_of_differing_pixels(self):
        for case, a, b, width, height in cases(2):
            with self.subTest(case):
                pictures = Pictures(width, height)
                count = plain_count(a, b)
                self.assertEqual(
                    pictures.differing_count(pictures.filtered(a), pictures.filtered(b)), count)
                self.assertEqual(pictures.differing_pixels(a, b).bit_count(), count)
                x = int.from_bytes(a, "little") ^ int.from_bytes(b, "little")
                self.assertEqual(pictures.nonzero_bytes(x),
                                 sum(p != q for p, q in zip(a, b)))

    def test_away_from_outline_is_the_first_difference_in_one_colour(self):
        width, height = 24, 16
        for seed in range(6):
            with self.subTest(seed=seed):
                rng = random.Random(seed)
                frame = bytearray(b"\x20\x40\x60" * (width * height))
                # A filled box whose rim is the outline.
                x0, y0 = rng.randrange(width // 2), rng.randrange(height // 2)
                for y in range(y0, y0 + rng.randrange(2, height // 2)):
                    for x in range(x0, x0 + rng.randrange(2, width // 2)):
                        frame[3 * (y * width + x):3 * (y * width + x) + 3] = b"\x00\xb8\x00"
                frame = bytes(frame)
                shot = changed(rng, frame, 0.02)
                pictures = Pictures(width, height)
                off = pictures.differing_pixels(shot, frame)
                expected = None
                for y in range(height):
                    for x in range(width):
                        if expected or pixel_at(shot, width, x, y) == pixel_at(frame, width, x, y):
                            continue
                        near = {pixel_at(frame, width, u, v)
                                for v in range(max(0, y - OUTLINE_REACH),
                                               min(height, y + OUTLINE_REACH + 1))
                                for u in range(max(0, x - OUTLINE_REACH),
                                               min(width, x + OUTLINE_REACH + 1))}
                        if len(near) == 1:
                            expected = (x, y)
                self.assertEqual(away_from_outline(frame, off, pictures), expected)


class PixelDifference(unittest.TestCase):
    def plain(self, student, reference):
        """The count and the picture of the difference, a pixel at a time."""
        width, height = max(student.width, reference.width), max(student.height, reference.height)

        def at(image, x, y):
            if x < image.width and y < image.height:
                return image.rows[y][3 * x:3 * x + 3]
            return None

        count, rows = 0, []
        for y in range(height):
            row = b""
            for x in range(width):
                s, r = at(student, x, y), at(reference, x, y)
                count += s != r
                row += RED if s != r else r.translate(FADED) if r else BLANK
            rows.append(row)
        return count, Image(width, height, rows)

    def test_against_a_plain_count(self):
        for case, a, b, width, height in cases(3):
            with self.subTest(case):
                student, reference = rows_of(b, width, height), rows_of(a, width, height)
                self.assertEqual(pixel_difference(student, reference),
                                 self.plain(student, reference))

    def test_frames_of_two_sizes(self):
        # A pixel that only one frame has differs; one that neither has is blank.
        rng = random.Random(4)
        for (sw, sh), (rw, rh) in [((5, 4), (4, 5)), ((3, 3), (6, 2)), ((1, 1), (2, 2))]:
            with self.subTest(student=(sw, sh), reference=(rw, rh)):
                student = rows_of(random_picture(rng, sw, sh), sw, sh)
                reference = rows_of(random_picture(rng, rw, rh), rw, rh)
                self.assertEqual(pixel_difference(student, reference),
                                 self.plain(student, reference))


if __name__ == "__main__":
    unittest.main()

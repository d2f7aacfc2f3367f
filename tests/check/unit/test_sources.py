"""The scripts a check runs and how a clover's paints lag behind the reference's."""

import unittest

from transform_check.exercises import Exercise
from transform_check.run import merged, steps_for
from transform_check.sources import lag_line, offsets

GRID = Exercise("grid", False, ((784, 561),), 400, 10.0)
CLOVER = Exercise("clover", True, ((584, 561),), 120, 20.0)


class Scripts(unittest.TestCase):
    def test_steps(self):
        for name, exercise, ticks, expected in [
            ("a grid ticks", GRID, 3, ["ticks 1"] * 3),
            ("a clover is resized after a third and exposed after two",
             CLOVER, 7, ["ticks 1"] * 2 + ["resize 544 531"] + ["ticks 1"] * 2 + ["expose"]
             + ["ticks 1"] * 3),
            ("a clover of fewer ticks than three still has both",
             CLOVER, 1, ["ticks 1", "resize 544 531", "ticks 1", "expose"]),
        ]:
            with self.subTest(name):
                self.assertEqual(steps_for(exercise, (584, 561), ticks), expected)

    def test_merged(self):
        for script, expected in [
            (["ticks 1"] * 4 + ["trace t", "ticks 1", "capture f.png", "close"],
             ["ticks 4", "trace t", "ticks 1", "capture f.png", "close"]),
            (["ticks 2", "ticks 3", "resize 1 2", "ticks 1", "ticks 1", "expose"],
             ["ticks 5", "resize 1 2", "ticks 2", "expose"]),
            ([], []),
        ]:
            with self.subTest(script):
                self.assertEqual(merged(script), expected)


class Lags(unittest.TestCase):
    def test_offsets(self):
        reference = list("abcdefgh")
        for name, student, start, expected in [
            ("a paint behind from the second on",
             list("aabcdefg"), 1, [(j, 1) for j in range(1, 8)]),
            ("one more behind after a paint that did not turn it",
             list("aabbcdef"), 1, [(1, 1), (2, 1), (3, 2), (4, 2), (5, 2), (6, 2), (7, 2)]),
            ("ahead is a negative lag, the nearest lag first",
             list("acdefgh"), 1, [(j, -1) for j in range(1, 7)]),
            ("none near", list("axyz"), 1, [(1, None), (2, None), (3, None)]),
            ("not more than four behind", list("aaaaaab"), 6, [(6, None)]),
        ]:
            with self.subTest(name):
                self.assertEqual(offsets(student, reference, start), expected)

    def test_the_line_names_where_the_lag_changes(self):
        lags = [(1, 1), (2, 1), (3, 2), (4, None), (5, 3)]
        self.assertEqual(
            lag_line(lags),
            "  the clover turns per tick instead of per paint: the student's paint N shows the "
            "reference's paint N-d, d = 1 from paint 2, 2 from paint 4, 3 from paint 6 (the "
            "first paint, the resize's and the expose's did not turn it)")

    def test_no_line_when_fewer_than_half_lag(self):
        for lags, said in [
            ([(1, 1), (2, None), (3, None)], True),  # 1 of 3 is half, rounded down
            ([(1, 1), (2, None), (3, None), (4, None)], False),
            ([(1, None)], False),
            ([], False),
        ]:
            with self.subTest(lags):
                self.assertEqual(lag_line(lags) is not None, said)


if __name__ == "__main__":
    unittest.main()

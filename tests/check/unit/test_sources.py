"""How a clover's frames lag behind the reference's, a grid's pace against
the reference's, and the line on two timers."""

import unittest

from transform_check.exercises import Exercise
from transform_check.moments import moments
from transform_check.sources import lag_line, offsets, pace_line, period_line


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
            "  the clover turns per tick instead of per paint: the student's frame N shows the "
            "reference's frame N-d, d = 1 from frame 1, 2 from frame 3, 3 from frame 5 (the "
            "first paint, the resize's and the expose's did not turn it)")

    def test_timers_are_named_only_when_they_differ(self):
        for student, reference, expected in [
            ([100], [100], None),
            ([50], [100], "the student's timer: 50 ms (SetTimer), the reference's: 100 ms; "
             "frames are compared at the reference's ticks"),
            ([], [50], "the student's timer: no timer (SetTimer), the reference's: 50 ms; "
             "frames are compared at the reference's ticks"),
        ]:
            with self.subTest(student=student):
                self.assertEqual(period_line(student, reference), expected)

    def test_no_line_when_fewer_than_half_lag(self):
        for lags, said in [
            ([(1, 1), (2, None), (3, None)], True),  # 1 of 3 is half, rounded down
            ([(1, 1), (2, None), (3, None), (4, None)], False),
            ([(1, None)], False),
            ([], False),
        ]:
            with self.subTest(lags):
                self.assertEqual(lag_line(lags) is not None, said)


class Pace(unittest.TestCase):
    # 90 ticks: the resize after tick 30, at moment 31.
    POINTS = moments(Exercise("grid", False, ((784, 561),), 90, 10.0), (784, 561), 90)

    def test_the_pace_the_frames_before_the_resize_show(self):
        reference = ["r%d" % m.tick if m.step in ("start", "tick") else "e%d" % i
                     for i, m in enumerate(self.POINTS)]
        def shown(ticks):
            return [reference[t] if t <= 30 else "x%d" % t for t in ticks]
        for name, ticks, expected in [
            ("twice as fast", [2 * t for t in range(91)], 2),
            ("half as fast: every other tick shows the tick before", [t // 2 for t in range(91)],
             0.5),
            ("ten times: too few frames to tell before it runs out of the reference's",
             [10 * t for t in range(91)], None),
            ("the same pace", list(range(91)), None),
            ("none of the reference's frames", [1000 + t for t in range(91)], None),
            ("no one pace", [t * t for t in range(91)], None),
        ]:
            with self.subTest(name):
                line = pace_line(shown(ticks), reference, self.POINTS)
                if expected is None:
                    self.assertIsNone(line)
                else:
                    self.assertIsNotNone(line)
                    self.assertIn("move %g times as fast" % expected, line)
        self.assertEqual(
            pace_line(shown([2 * t for t in range(91)]), reference, self.POINTS),
            "  the student's pictures move 2 times as fast as the reference's: its frame after "
            "tick N shows the reference's after tick 2N (15 of its frames before the resize)")


if __name__ == "__main__":
    unittest.main()


class ExeRate(unittest.TestCase):
    def test_ticks_a_second_from_the_frames_screenshots_equal(self):
        from transform_check.exe import shown_rate
        for shots, expected in [
            ([(0.5, 5), (1.0, 10), (1.5, 15)], 10.0),
            ([(0.5, 10), (1.5, 30)], 20.0),
            ([(0.5, 5)], None),
            ([(0.5, 5), (0.5, 5)], None),
        ]:
            with self.subTest(shots=shots):
                self.assertEqual(shown_rate(shots), expected)

    def test_a_rate_beyond_the_screenshots_timing_differs(self):
        from transform_check.exe import rate_problem
        for name, shots, differs in [
            ("the reference's rate", [(0.5, 5), (1.0, 10), (1.5, 15)], False),
            ("a tick short at each end, as a screenshot may lag its paint",
             [(0.5, 5), (1.5, 13)], False),
            ("20 % and two ticks off over a second: the edge", [(0.5, 5), (1.5, 19)], False),
            ("one tick more than that", [(0.5, 5), (1.5, 20)], True),
            ("a 50 ms timer for a 100 ms one", [(0.5, 10), (1.0, 20), (1.5, 30)], True),
            ("a 200 ms timer", [(0.5, 3), (2.5, 13)], True),
            ("over a long span the share counts", [(0.5, 5), (10.5, 118)], False),
            ("one screenshot: nothing to tell", [(0.5, 5)], False),
        ]:
            with self.subTest(name):
                problem = rate_problem(shots, 10.0)
                self.assertEqual(problem is not None, differs, problem)
        self.assertEqual(
            rate_problem([(0.5, 10), (1.5, 30)], 10.0),
            "the rate differs: from screenshot to screenshot over 1.0 s the picture moved on 20 "
            "ticks, the reference's timer 10 (10.0 a second), more than 4 from it (20 % and 2 "
            "ticks for the screenshots' timing)")

"""The moments frames are compared at, and each program's script to them."""

import unittest

from transform_check.exercises import Exercise
from transform_check.moments import (Moment, capture_script, fingerprint_script, merged,
                                     moment_name, moments, steps_to, timer_periods)

GRID = Exercise("grid", False, ((784, 561),), 400, 10.0)
CLOVER = Exercise("clover", True, ((584, 561),), 120, 20.0)


class Moments(unittest.TestCase):
    def test_every_tick_and_both_events_at_the_reference_times(self):
        self.assertEqual(moments(GRID, (784, 561), 6), [
            Moment(0, 0, "start"), Moment(100, 1, "tick"), Moment(200, 2, "tick"),
            Moment(200, 2, "resize 744 531"), Moment(300, 3, "tick"), Moment(400, 4, "tick"),
            Moment(400, 4, "expose"), Moment(500, 5, "tick"), Moment(600, 6, "tick")])
        self.assertEqual([m.time for m in moments(CLOVER, (584, 561), 2)], [0, 50, 50, 100, 100])

    def test_the_names(self):
        points = moments(GRID, (784, 561), 3)
        self.assertEqual([moment_name(m, i) for i, m in enumerate(points)], [
            "frame 0 (the first paint)", "frame 1 (after tick 1)",
            "frame 2 (resized to 744 x 531 at tick 1)", "frame 3 (after tick 2)",
            "frame 4 (uncovered at tick 2)", "frame 5 (after tick 3)"])


class Steps(unittest.TestCase):
    POINTS = moments(GRID, (784, 561), 6)[:7]  # start, 1, 2, resize, 3, 4, expose

    def test_each_timer_ticks_as_often_as_it_falls_due(self):
        for name, periods, expected in [
            ("the reference's timer ticks once a moment", [100],
             [["ticks 0"], ["ticks 1"], ["ticks 1"], ["resize 744 531"], ["ticks 1"],
              ["ticks 1"], ["expose"]]),
            ("twice as fast, twice a moment", [50],
             [["ticks 0"], ["ticks 2"], ["ticks 2"], ["resize 744 531"], ["ticks 2"],
              ["ticks 2"], ["expose"]]),
            ("half as fast, every other moment", [200],
             [["ticks 0"], [], ["ticks 1"], ["resize 744 531"], [], ["ticks 1"], ["expose"]]),
            ("an uneven period, as its ticks fall due", [150],
             [["ticks 0"], [], ["ticks 1"], ["resize 744 531"], ["ticks 1"], [],
              ["expose"]]),
            ("two timers, both", [100, 200],
             [["ticks 0"], ["ticks 1"], ["ticks 2"], ["resize 744 531"], ["ticks 1"],
              ["ticks 2"], ["expose"]]),
            ("no timer (a program that polls): run to each moment's time on its clock", [],
             [["ticks 0"], ["until 100"], ["until 200"], ["resize 744 531"], ["until 300"],
              ["until 400"], ["expose"]]),
        ]:
            with self.subTest(name):
                self.assertEqual(steps_to(self.POINTS, periods), expected)

    def test_a_fingerprint_after_every_moment(self):
        steps = steps_to(self.POINTS[:3], [200])
        self.assertEqual(fingerprint_script(steps, "f"),
                         ["ticks 0", "fingerprint f", "fingerprint f", "ticks 1", "fingerprint f"])

    def test_captures_at_the_wanted_moments_and_a_trace_of_one(self):
        steps = steps_to(self.POINTS, [100])
        for name, wanted, traced, expected in [
            ("the trace from the moment before the traced one, then to nowhere",
             [2, 4], 4,
             ["ticks 2", "capture 2", "resize 744 531", "trace t",
              "ticks 1", "capture 4", "trace /dev/null"]),
            ("the first frame traced from the run's start", [0, 1], 0,
             ["ticks 0", "capture 0", "trace /dev/null", "ticks 1",
              "capture 1"]),
        ]:
            with self.subTest(name):
                self.assertEqual(capture_script(steps, wanted, traced), expected)
        # A moment without steps shows the last frame that had them: traced
        # from that one.
        slow = steps_to(self.POINTS, [200])
        self.assertEqual(capture_script(slow, [1], 1),
                         ["ticks 0", "capture 1", "trace /dev/null"])
        self.assertEqual(capture_script(slow, [5], 5),
                         ["ticks 1", "resize 744 531", "trace t", "ticks 1",
                          "capture 5", "trace /dev/null"])

    def test_other_steps_at_the_wanted_moments_and_a_capture_of_the_traced_one(self):
        steps = steps_to(self.POINTS, [])
        self.assertEqual(
            capture_script(steps, [1, 4, 5], 4, lambda i: ["judge F j"], [4]),
            ["ticks 0", "until 100", "judge F j", "until 200", "resize 744 531", "trace t",
             "until 300",
             "judge F j", "capture 4", "trace /dev/null", "until 400", "judge F j"])

    def test_merged(self):
        for script, expected in [
            (["ticks 1"] * 4 + ["trace t", "ticks 1", "capture f.png", "close"],
             ["ticks 4", "trace t", "ticks 1", "capture f.png", "close"]),
            (["ticks 2", "ticks 3", "resize 1 2", "ticks 1", "ticks 1", "expose"],
             ["ticks 5", "resize 1 2", "ticks 2", "expose"]),
            (["until 100", "until 200", "fingerprint f", "until 300"],
             ["until 200", "fingerprint f", "until 300"]),
            ([], []),
        ]:
            with self.subTest(script):
                self.assertEqual(merged(script), expected)


class Timers(unittest.TestCase):
    def test_the_periods_a_trace_sets(self):
        for name, lines, expected in [
            ("one", ["SetTimer(0x100001, 1, 100, NULL) -> 1"], [100]),
            ("set again, its new period; killed at the close, still counted",
             ["SetTimer(0x100001, 1, 100, NULL) -> 1", "SetTimer(0x100001, 1, 50, NULL) -> 1",
              "KillTimer(0x100001, 1) -> 1"], [50]),
            ("two, and one that failed",
             ["SetTimer(0x100001, 1, 100, NULL) -> 1", "SetTimer(0x100001, 2, 30, NULL) -> 2",
              "SetTimer(0x100001, 3, 70, NULL) -> 0"], [100, 30]),
            ("shorter than the platform's shortest is raised to it",
             ["SetTimer(0x100001, 1, 0, NULL) -> 1"], [10]),
            ("none", ["GetMessageA(&MSG, NULL, 0, 0) -> 1"], []),
        ]:
            with self.subTest(name):
                self.assertEqual(timer_periods(lines), expected)

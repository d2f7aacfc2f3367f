"""The course's file: what counts and for how much, each mistake in it one
line; and the points a check earns of each criterion."""

import os
import tempfile
import unittest

from transform_check.course import DEFAULT, CourseError, load, parse, scored, total
from transform_check.figures import Facts, SizeFigures

EXERCISES = ("gridspin", "cloverspin")
LEAK = ("remark: 403 GDI objects (pens, brushes, bitmaps) are left at exit, the reference "
        "leaves 0: each one made in a paint or a tick needs its DeleteObject")


def facts(beyond=0, from_resize=0, timers=(100,), remarks=()):
    size = SizeFigures("784x561", 403, beyond, beyond, from_resize)
    return Facts([size, SizeFigures("640x480", 403, 0, 0, 0)], list(timers), [100],
                 list(remarks))


class CourseFile(unittest.TestCase):
    def test_read(self):
        for name, text, expected in [
            ("common points, one exercise's own over them key by key",
             "[points]\nexact = 2\nequivalent = 6\n[points.cloverspin]\nexact = 0\n"
             "centred = 1.5\n",
             {"gridspin": {"equivalent": 6.0, "exact": 2.0},
              "cloverspin": {"equivalent": 6.0, "exact": 0.0, "centred": 1.5}}),
            ("only one exercise's", "[points.gridspin]\ntimer = 3\n",
             {"gridspin": {"timer": 3.0}, "cloverspin": {}}),
            ("in CRITERIA's order whatever the file's", "[points]\nno_gdi_left = 1\nbuilds = 1\n",
             {"gridspin": {"builds": 1.0, "no_gdi_left": 1.0},
              "cloverspin": {"builds": 1.0, "no_gdi_left": 1.0}}),
        ]:
            with self.subTest(name):
                got = parse(text, EXERCISES)
                self.assertEqual(got, expected)
                self.assertEqual(list(got["cloverspin"]), list(expected["cloverspin"]))

    def test_mistakes_are_one_line(self):
        for text, expected in [
            ("[points]\nexactt = 1\n", "points.exactt: not a criterion or an exercise; known: "
             "builds, runs, equivalent, exact, timer, centred, no_gdi_left, waits, "
             "paints_in_wm_paint"),
            ("[points.gridspin]\nwavetilt = 1\n", "points.gridspin.wavetilt: not a criterion;"),
            ("[points.meshtilt]\nexact = 1\n", "points.meshtilt: not a criterion or an exercise"),
            ("[grades]\nexact = 1\n", "grades: unknown key; known: points"),
            ("title = 'x'\n", "title: unknown key; known: points"),
            ("", "no [points] table"),
            ("[points]\nexact = -1\n", "points.exact = -1: give points as a number from 0"),
            ("[points]\nexact = true\n", "points.exact = True: give points as a number"),
            ("[points]\nexact = '2'\n", "points.exact = '2': give points as a number"),
            ("[points]\nexact = nan\n", "points.exact = nan: give points"),
            ("[points]\nexact = inf\n", "points.exact = inf: give points"),
            ("[points]\ngridspin = 3\n", "points.gridspin: give a table of points"),
            ("[points]\nexact = \n", "not TOML: "),
            ("[points]\nexact = 1\nexact = 2\n", "not TOML: "),
        ]:
            with self.subTest(text):
                with self.assertRaises(CourseError) as raised:
                    parse(text, EXERCISES)
                line = str(raised.exception)
                self.assertIn(expected, line)
                self.assertNotIn("\n", line)

    def test_the_file_or_the_default(self):
        self.assertEqual(load(None, EXERCISES).of("gridspin"), DEFAULT)
        self.assertEqual(sum(DEFAULT.values()), 10)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "course.toml")
            with open(path, "w") as f:
                f.write("[points]\nexact = 1\n")
            self.assertEqual(load(path, EXERCISES).of("cloverspin"), {"exact": 1.0})
            with self.assertRaises(CourseError) as raised:
                load(os.path.join(folder, "none.toml"), EXERCISES)
            self.assertEqual(str(raised.exception), "no such file")
            with open(path, "wb") as f:
                f.write(b"\xff[points]\n")
            with self.assertRaises(CourseError):
                load(path, EXERCISES)


class Points(unittest.TestCase):
    def test_criteria_met(self):
        everything = {c: 1.0 for c in ("builds", "runs", "equivalent", "exact", "timer",
                                        "centred", "no_gdi_left", "waits",
                                        "paints_in_wm_paint")}
        for name, verdict, found, met in [
            ("exact", "exact", facts(), set(everything)),
            ("equivalent", "equivalent", facts(), set(everything) - {"exact"}),
            ("leaks", "exact", facts(remarks=[LEAK]), set(everything) - {"no_gdi_left"}),
            ("another timer", "differs", facts(403, 269, timers=(50,)),
             {"builds", "runs", "no_gdi_left", "waits", "paints_in_wm_paint"}),
            ("centred once: right until the resize", "differs", facts(269, 269),
             {"builds", "runs", "timer", "no_gdi_left", "waits", "paints_in_wm_paint"}),
            ("wrong before the resize only", "differs", facts(100, 0),
             {"builds", "runs", "timer", "centred", "no_gdi_left", "waits",
              "paints_in_wm_paint"}),
            ("no timer at all", "differs", facts(403, 269, timers=()),
             {"builds", "runs", "no_gdi_left", "waits", "paints_in_wm_paint"}),
            ("crashed: nothing it ran for", "fails", None, {"builds"}),
            ("did not build", "not judged", None, set()),
            ("a .exe equal: no facts", "equal", None, {"builds", "runs", "equivalent", "exact"}),
        ]:
            with self.subTest(name):
                scores = scored(everything, verdict, found)
                self.assertEqual({s.key for s in scores if s.points}, met)
                self.assertEqual(total(scores), (float(len(met)), 9.0))

    def test_what_counts_for_nothing_is_left_out(self):
        scores = scored({"exact": 0.0, "equivalent": 2.5}, "equivalent", facts())
        self.assertEqual([(s.key, s.points, s.max_points) for s in scores],
                         [("equivalent", 2.5, 2.5)])


if __name__ == "__main__":
    unittest.main()

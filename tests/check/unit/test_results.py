"""A program's result and the files that carry a batch's: JSON, CSV and
Gradescope's form read back, the class's page and its small pictures, and
a batch's report folders, one a program."""

import csv
import io
import json
import os
import tempfile
import unittest

from transform_check.batch import Progress, unique_folders
from transform_check.course import DEFAULT, scored
from transform_check.driver import Job
from transform_check.figures import Facts, SizeFigures
from transform_check.overview import shrunk, write_class_page
from transform_check.results import gradescope, result_of, write_csv, write_json

LEAK = "remark: 403 GDI objects (pens, brushes, bitmaps) are left at exit, the reference..."


def result(name, verdict, code, lines, found, first=""):
    return result_of(name, ["class/%s/main.c" % name], "gridspin", verdict, code, lines, found,
                     first, scored(DEFAULT, verdict, found), 1.234, name)


def checked_class():
    sizes = [SizeFigures("784x561", 403, 6, 0, 0, 262, "frame 262 (after tick 261)", 40,
                         "784x561-worst.png"),
             SizeFigures("640x480", 403, 2, 0, 0, 10, "frame 10 (after tick 10)", 12, "")]
    differs = ["784x561: differs: 269 of 403 frames beyond the tolerance (269 differ); ...",
               "  first segment missing: (130, 411)-(131, 403), 5100 missing in all"]
    return [
        result("exact", "exact", 0, ["784x561: exact over all 403 frames", LEAK],
               Facts([SizeFigures("784x561", 403, 0, 0, 0)], [100], [100], [LEAK])),
        result("float", "equivalent", 0, ["784x561: equivalent: ..."],
               Facts(sizes, [100], [100], [])),
        result("centred", "differs", 1, differs,
               Facts([SizeFigures("784x561", 403, 269, 269, 269, 295, "frame 295", 67284,
                                  "784x561-worst.png")], [100], [100], []),
               "first segment missing: (130, 411)-(131, 403), 5100 missing in all"),
        result("crash, \"quoted\"", "fails", 1,
               ["784x561: the student's program crashed with SIGSEGV at tick 50"], None,
               "784x561: the student's program crashed with SIGSEGV at tick 50"),
    ]


class Results(unittest.TestCase):
    def test_a_result_from_its_check(self):
        exact, equivalent, centred, crash = checked_class()
        for r, expected in [
            (exact, dict(level="pass", frames=403, differing=0, worst_frame=None, points=9.0,
                         remarks=[LEAK], reason="every frame is the reference's, pixel for "
                         "pixel", path="class/exact", first_difference="")),
            (equivalent, dict(level="pass", frames=806, differing=8, beyond=0, points=9.0,
                              first_difference="")),
            (centred, dict(level="fail", beyond=269, points=4.0, reason=centred.lines[0])),
            (crash, dict(level="fail", frames=0, points=1.0, worst_frame=None,
                         reason="784x561: the student's program crashed with SIGSEGV at "
                         "tick 50")),
        ]:
            with self.subTest(r.program):
                for key, value in expected.items():
                    self.assertEqual(getattr(r, key), value, key)
                self.assertEqual(r.max_points, 10.0)
        # The worst frame is the worst of every size's.
        self.assertEqual((equivalent.worst_frame.size, equivalent.worst_frame.pixels),
                         ("784x561", 40))

    def test_json_and_csv_read_back(self):
        made = checked_class()
        with tempfile.TemporaryDirectory() as folder:
            write_json(os.path.join(folder, "r.json"), "gridspin", "default", made)
            write_csv(os.path.join(folder, "r.csv"), made)
            with open(os.path.join(folder, "r.json")) as f:
                data = json.load(f)
            with open(os.path.join(folder, "r.csv"), newline="") as f:
                rows = list(csv.DictReader(f))
            self.assertEqual(sorted(os.listdir(folder)), ["r.csv", "r.json"])
        self.assertEqual(data["exercise"], "gridspin")
        self.assertEqual([p["program"] for p in data["programs"]],
                         ["exact", "float", "centred", 'crash, "quoted"'])
        first = data["programs"][2]
        self.assertEqual((first["verdict"], first["points"], first["seconds"],
                          first["worst_frame"]["pixels"]), ("differs", 4.0, 1.23, 67284))
        self.assertEqual({s["criterion"]: s["points"] for s in first["scores"]},
                         {"builds": 1, "runs": 1, "equivalent": 0, "timer": 1, "centred": 0,
                          "no_gdi_left": 1, "exact": 0})
        self.assertEqual([r["program"] for r in rows], [p["program"] for p in data["programs"]])
        self.assertEqual([(r["verdict"], r["points"], r["no_gdi_left"]) for r in rows],
                         [("exact", "9", "0"), ("equivalent", "9", "1"), ("differs", "4", "1"),
                          ("fails", "1", "0")])
        self.assertEqual(rows[1]["worst_frame"], "frame 262 (after tick 261)")
        self.assertEqual(rows[0]["remarks"], LEAK)

    def test_gradescope_form(self):
        one = gradescope(checked_class()[2:3])
        self.assertEqual(one["score"], 4.0)
        self.assertEqual([t["name"] for t in one["tests"]],
                         ["builds", "runs", "equivalent", "exact", "timer", "centred",
                          "no_gdi_left"])
        for test in one["tests"]:
            self.assertEqual(set(test), {"name", "score", "max_score", "status", "output"})
        equivalent = one["tests"][2]
        self.assertEqual((equivalent["score"], equivalent["max_score"], equivalent["status"]),
                         (0.0, 4.0, "failed"))
        self.assertIn("first segment missing", equivalent["output"])
        several = gradescope(checked_class())
        self.assertEqual(several["score"], 23.0)
        self.assertEqual(several["tests"][0]["name"], "exact: builds")
        leak = [t for t in several["tests"] if t["name"] == "exact: no_gdi_left"][0]
        self.assertIn("GDI objects", leak["output"])


class ClassPage(unittest.TestCase):
    def test_a_row_a_program_in_order(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(write_class_page(folder, "gridspin", checked_class())) as f:
                page = f.read()
        rows = page.split("<tr>")[2:]
        self.assertEqual(len(rows), 4)
        for row, (name, verdict, points) in zip(rows, [
                ("exact", "exact", "9 of 10"), ("float", "equivalent", "9 of 10"),
                ("centred", "differs", "4 of 10"), ("crash, &quot;quoted&quot;", "fails",
                                                    "1 of 10")]):
            self.assertIn(">%s</a>" % name, row)
            self.assertIn(">%s</td>" % verdict, row)
            self.assertIn(points, row)
        self.assertIn("<a href='float/index.html'><img src='float/784x561-worst.png'", rows[1])
        self.assertIn("href='crash%2C%20%22quoted%22/index.html'", rows[3])
        self.assertNotIn("<img", rows[0] + rows[3])

    def test_a_pixel_that_differs_shows_however_small(self):
        import numpy as np
        reference = np.full((561, 784), 0xFFFFFF, np.uint32)
        reference[100, :] = 0
        student = reference.copy()
        student[300, 701] = 0
        small = shrunk(student, reference)
        self.assertEqual(small.shape, (112, 156, 3))
        red = np.argwhere((small == (255, 0, 0)).all(axis=-1))
        self.assertEqual(red.tolist(), [[60, 140]])
        # A black line of one pixel in a block of 5 x 5: a fifth of it dark.
        self.assertEqual(small[20, 0].tolist(), [204, 204, 204])
        self.assertEqual(small[0, 0].tolist(), [255, 255, 255])


class Batch(unittest.TestCase):
    def test_report_folders_of_their_own(self):
        jobs = [Job("s", "s", ["a/s/main.c"]), Job("t", "t", ["t/main.c"]),
                Job("s", "s", ["b/s/main.c"]), Job("s", "s", ["c/s/main.c"]),
                Job("index.html", "index.html", ["index.html/main.c"])]
        self.assertEqual([j.folder for j in unique_folders(jobs)],
                         ["s", "t", "s-2", "s-3", "index.html-2"])

    def test_progress_in_a_log(self):
        class Log(io.StringIO):
            def isatty(self):
                return False
        log = Log()
        progress = Progress(2, log)
        done = type("Done", (), {"job": Job("a", "a", []), "verdict": "exact", "seconds": 0.25})
        progress.finished(done)
        progress.finished(done)
        progress.clear()
        self.assertEqual(log.getvalue(), "transform-check: [1/2] a: exact (0.2 s)\n"
                         "transform-check: [2/2] a: exact (0.2 s)\n")


if __name__ == "__main__":
    unittest.main()

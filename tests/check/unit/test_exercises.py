"""The exercises' table read, from the tree and from inside the single file."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipapp
from pathlib import Path

from transform_check import exercises
from transform_check.exercises import Exercise

TOP = Path(__file__).resolve().parents[3]
PACKAGE = TOP / "tools" / "check" / "transform_check"

# Columns in another order than the tree's, one the checker does not read,
# comments and blank lines, and a fifth exercise.
TABLE = """\
# a comment
name\tcheck_ticks\tturns_on\textra\tcheck_sizes\tticks_10s

gridspin\t400\ttick\tx\t784x561 640x480\t100
# another
cloverspin\t120\tpaint\t\t584x561 480x400\t200
dotspin\t30\tpaint\ty\t320x200\t25
"""


class Table(unittest.TestCase):
    def test_rows_as_exercises(self):
        self.assertEqual(exercises.parse(TABLE), {
            "gridspin": Exercise("gridspin", False, ((784, 561), (640, 480)), 400, 10.0),
            "cloverspin": Exercise("cloverspin", True, ((584, 561), (480, 400)), 120, 20.0),
            "dotspin": Exercise("dotspin", True, ((320, 200),), 30, 2.5),
        })

    def test_the_trees_table(self):
        table = exercises.load()
        self.assertEqual(list(table), ["gridspin", "meshtilt", "wavetilt", "cloverspin"])
        self.assertEqual([e.per_paint for e in table.values()], [False, False, False, True])

    def test_faults_name_their_line(self):
        header = "name\tturns_on\tcheck_sizes\tcheck_ticks\tticks_10s\n"
        row = header + "a\t%s\n"
        for name, text, message in [
            ("empty", "# only a comment\n", "t: no line names the columns"),
            ("a column missing", "name\tturns_on\tcheck_sizes\tticks_10s\n",
             "t:1: no column check_ticks"),
            ("no rows", header, "t: no exercises"),
            ("a field missing", row % "tick\t1x1\t4", "t:2: 4 fields where the header names 5"),
            ("turns on neither", row % "frame\t1x1\t4\t10", "t:2: turns_on is 'frame'"),
            ("a size without its height", row % "tick\t784x\t4\t10", "t:2: size '784x'"),
            ("a size of nothing", row % "tick\t0x5\t4\t10", "t:2: size '0x5'"),
            ("no sizes", row % "tick\t\t4\t10", "t:2: no check_sizes"),
            ("no ticks", row % "tick\t1x1\t0\t10", "t:2: check_ticks is '0'"),
            ("a rate not a number", row % "tick\t1x1\t4\tten", "t:2: ticks_10s is 'ten'"),
            ("a name twice", row % "tick\t1x1\t4\t10" + "a\tpaint\t1x1\t4\t10\n",
             "t:3: a a second time"),
        ]:
            with self.subTest(name):
                with self.assertRaises(ValueError) as raised:
                    exercises.parse(text, "t")
                self.assertTrue(str(raised.exception).startswith(message), raised.exception)


class CarriedTable(unittest.TestCase):
    def test_the_single_file_reads_the_table_it_carries(self):
        # A fifth exercise in the carried table is one the command knows,
        # with no change to the checker.
        with tempfile.TemporaryDirectory() as folder:
            files = Path(folder) / "files"
            shutil.copytree(PACKAGE, files / "transform_check",
                            ignore=shutil.ignore_patterns("__pycache__"))
            (files / "transform_check" / "exercises.tsv").write_text(TABLE)
            archive = Path(folder) / "transform-check"
            zipapp.create_archive(files, archive, "/usr/bin/env python3",
                                  main="transform_check.cli:run")
            env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
            result = subprocess.run([sys.executable, "-B", str(archive), "--help"], env=env,
                                    capture_output=True, text=True, cwd=folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("{cloverspin,dotspin,gridspin}", result.stdout)


if __name__ == "__main__":
    unittest.main()

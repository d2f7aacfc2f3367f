"""A run's output and files: a program that prints a great deal is held to
the tail of its standard error, escaped; one whose files are gone fails;
--ticks is bounded."""

import os
import stat
import tempfile
import unittest

from transform_check.cli import MOST_TICKS, ticks_given
from transform_check.failure import FAILED, NOT_JUDGED, Failure
from transform_check.run import REFERENCE, TAIL, RunFailed, Runs


class RunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.runs = Runs({"PATH": os.environ.get("PATH", "/usr/bin:/bin")})
        self.addCleanup(self.runs.__exit__)

    def program(self, body, name="program"):
        path = os.path.join(self.folder.name, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, stat.S_IRWXU)
        return path

    def test_a_loud_program_leaves_a_bounded_escaped_tail(self):
        # 40 MB on standard output and 8 MB on standard error, its last line
        # with an escape sequence, a bell and a byte of no encoding.
        program = self.program("head -c 40000000 /dev/zero\n"
                               "head -c 8000000 /dev/zero | tr '\\000' x >&2\n"
                               "printf '\\nok\\n\\033[31mboom\\a\\377\\n\\n' >&2\nexit 3\n")
        with self.assertRaises(RunFailed) as failed:
            self.runs.run(program, (10, 10), "ticks 1", self.folder.name)
        self.assertLessEqual(len(failed.exception.stderr), TAIL)
        self.assertEqual(failed.exception.last, "\\x1B[31mboom\\x07\\xFF")
        self.assertEqual(failed.exception.reason("at tick 1"),
                         "the program ended with exit code 3 at tick 1: \\x1B[31mboom\\x07\\xFF")

    def test_a_long_last_line_is_cut(self):
        program = self.program("head -c 100000 /dev/zero | tr '\\000' y >&2\nexit 1\n")
        with self.assertRaises(RunFailed) as failed:
            self.runs.run(program, (10, 10), "ticks 1", self.folder.name)
        self.assertEqual(failed.exception.last, "y" * 300)

    def test_files_gone_fail_the_program_that_ran(self):
        # It ends well, but takes its folder with it.
        program = self.program("rm -rf \"$PWD\"\n")
        for label, code in [("student's program", FAILED), (REFERENCE, NOT_JUDGED)]:
            with self.subTest(label):
                work = os.path.join(self.folder.name, label)
                os.mkdir(work)
                with self.assertRaises(Failure) as failure:
                    self.runs.probe(program, (10, 10), work, label)
                self.assertEqual(failure.exception.code, code)
                self.assertIn("files went missing", str(failure.exception))

    def test_a_program_that_fails_when_run_again_to_judge_fails_its_check(self):
        # Stand-ins: the reference writes its frames file, the student
        # crashes on the run that judges.
        from transform_check.moments import moments
        from transform_check.exercises import Exercise
        reference = self.program('case "$PLATFORM_SCRIPT" in *frame*) : > ../F;; esac\n', "r")
        student = self.program('echo "cannot judge" >&2\nkill -SEGV $$\n', "s")
        points = moments(Exercise("grid", False, ((10, 10),), 3, 10.0), (10, 10), 3)
        with self.assertRaises(Failure) as failure:
            self.runs.judged(student, reference, (10, 10), points, [100], [100], [1, 2], 1,
                             os.path.join(self.folder.name, "differing"))
        self.assertEqual(failure.exception.code, FAILED)
        self.assertEqual(str(failure.exception),
                         "10x10: the student's program crashed with SIGSEGV when run again to "
                         "judge its differing frames: cannot judge")
        self.assertFalse(os.path.exists(os.path.join(self.folder.name, "differing", "F")),
                         "the frames file is removed")

    def test_a_script_too_long_for_the_environment(self):
        program = self.program("exit 0\n")
        with self.assertRaises(Failure) as failure:
            self.runs.run(program, (10, 10), ";".join(["ticks 1"] * 20000), self.folder.name)
        self.assertIn("give fewer --ticks", str(failure.exception))


class TicksTest(unittest.TestCase):
    def test_bounds(self):
        for given, expected in [(None, None), ("1", 1), ("400", 400), (str(MOST_TICKS), MOST_TICKS),
                                (" 7 ", 7)]:
            with self.subTest(given):
                self.assertEqual(ticks_given(given), expected)
        for given in ["-5", "0", "abc", "", "1e3", "4.5", str(MOST_TICKS + 1), "٣", "9" * 5000]:
            with self.subTest(given[:10]):
                with self.assertRaises(ValueError) as refused:
                    ticks_given(given)
                self.assertIn("give a whole number from 1 to %d" % MOST_TICKS,
                              str(refused.exception))
                self.assertLess(len(str(refused.exception)), 120)


if __name__ == "__main__":
    unittest.main()

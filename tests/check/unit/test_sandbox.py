"""The launcher of students' processes: what it refuses where no sandbox can
be made, the limits a process gets, the processes it ends (what a program
left in its process group, one at its time limit, all of them at a signal),
how a limit reached is named, a compiler that meets one, and the build's
first error."""

import errno
import os
import shutil
import stat
import tempfile
import threading
import time
import unittest

from transform_check.build import Compiler, build_failure, compile_step, first_error
from transform_check.failure import FAILED, NOT_JUDGED, Failure
from transform_check.run import REFERENCE, Runs, folders_between, gone
from transform_check.sandbox import (Finished, Interrupted, Launcher, Limits, Unavailable,
                                     limit_note, option_megabytes, option_seconds)

HAVE_BWRAP = shutil.which("bwrap") is not None
ENV = {"PATH": "/usr/bin:/bin"}


def alive(pid):
    """Whether PID is a process that has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.dir = self.folder.name
        os.chmod(self.dir, 0o755)

    def script(self, name, body):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        return path


class RefusalTest(Scratch):
    def test_no_sandbox_here_is_one_line_that_says_what_helps(self):
        failing = self.script("bwrap", "echo 'bwrap: No permissions to create a new namespace' >&2\n"
                              "exit 1\n")
        for bwrap, said in [("no-such-bwrap-here", "Debian's bubblewrap"),
                            (failing, "No permissions to create a new namespace"),
                            (failing, "user.max_user_namespaces")]:
            with self.subTest(bwrap=os.path.basename(bwrap), said=said):
                launcher = Launcher(confined=True)
                launcher.bwrap = bwrap
                with self.assertRaises(Unavailable) as refused:
                    launcher.check_available()
                line = str(refused.exception)
                self.assertIn(said, line)
                self.assertIn("--no-sandbox", line)
                self.assertNotIn("\n", line)

    def test_unconfined_needs_nothing(self):
        launcher = Launcher(confined=False)
        launcher.bwrap = "no-such-bwrap-here"
        launcher.check_available()


class EndsTest(Scratch):
    def test_what_a_program_leaves_in_its_group_ends_with_it(self):
        # The child keeps standard error open: the run still ends at once.
        program = self.script("leaves", "sleep 1000 &\necho $! > %s/child\nexit 0\n" % self.dir)
        finished = Launcher().run([program], self.dir, ENV, student=True, writable=[self.dir])
        self.assertEqual(finished.returncode, 0)
        with open(os.path.join(self.dir, "child")) as f:
            child = int(f.read())
        for _ in range(100):
            if not alive(child):
                break
            time.sleep(0.05)
        self.assertFalse(alive(child))

    def test_a_run_beyond_its_time_is_killed(self):
        program = self.script("sleeps", "trap '' TERM INT HUP\nsleep 1000\n")
        launcher = Launcher(Limits(seconds=1))
        finished = launcher.run([program], self.dir, ENV, student=True, writable=[self.dir])
        self.assertIsNone(finished.returncode)

    def test_a_signal_ends_every_run_and_refuses_new_ones(self):
        program = self.script("sleeps", "trap '' TERM INT HUP\nsleep 1000\n")
        launcher = Launcher(Limits(seconds=600))
        done = []
        thread = threading.Thread(target=lambda: done.append(
            launcher.run([program], self.dir, ENV, student=True)))
        thread.start()
        while not launcher._live:
            time.sleep(0.01)
        launcher.stop_all()
        thread.join(timeout=60)
        self.assertFalse(thread.is_alive())
        self.assertEqual(done[0].returncode, -9)
        with self.assertRaises(Interrupted):
            launcher.run([program], self.dir, ENV, student=True)

    def test_the_runs_of_a_check_that_has_its_verdict_end(self):
        program = self.script("sleeps", "sleep 1000\n")
        launcher = Launcher(Limits(seconds=600))
        done = []
        thread = threading.Thread(target=lambda: done.append(
            launcher.run([program], self.dir, ENV, student=True, writable=[self.dir])))
        thread.start()
        while not launcher._live:
            time.sleep(0.01)
        launcher.end(self.dir)
        thread.join(timeout=60)
        self.assertEqual(done[0].returncode, -9)


@unittest.skipUnless(HAVE_BWRAP, "bwrap is not installed")
class ConfinedTest(Scratch):
    def run_confined(self, body, limits=Limits(), hidden=()):
        program = self.script("program", body)
        launcher = Launcher(limits, confined=True, hidden=hidden, home=self.dir + "-home")
        launcher.prepare([self.dir])
        return launcher.run([program], self.dir, dict(ENV, HOME=launcher.home), student=True,
                            writable=[self.dir])

    def test_the_limits_inside(self):
        finished = self.run_confined("cat /proc/self/limits >&2\n", Limits(seconds=7, memory_mb=300))
        limits = {line[:26].strip(): line[26:].split()
                  for line in finished.tail.decode().splitlines()[1:]}
        for name, soft, hard in [("Max address space", "314572800", "314572800"),
                                 ("Max cpu time", "8", "9"), ("Max core file size", "0", "0"),
                                 ("Max file size", "268435456", "268435456")]:
            with self.subTest(name):
                self.assertEqual(limits[name][:2], [soft, hard])
        processes = int(limits["Max processes"][0])
        self.assertGreaterEqual(processes, 64)

    def test_exit_codes_and_signals_read_as_the_program_ended(self):
        for body, code in [("exit 0\n", 0), ("exit 3\n", 3), ("kill -SEGV $$\n", -11),
                           ("kill -ABRT $$\n", -6)]:
            with self.subTest(body.strip()):
                self.assertEqual(self.run_confined(body).returncode, code)

    def test_the_processor_time_a_run_used_without_a_word_on_its_error(self):
        # bwrap's first process never hands the program's time on; what
        # reads it must leave the program's standard error and work folder
        # as they were, a signal death too.
        finished = self.run_confined("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done\n"
                                     "echo done >&2; kill -SEGV $$\n")
        self.assertEqual(finished.returncode, -11)
        self.assertEqual(finished.tail, b"done\n")
        self.assertGreater(finished.cpu_seconds, 0.05)
        self.assertEqual(os.listdir(self.dir), ["program"])

    def test_the_sandbox_sees_only_its_own(self):
        # Its work folder is the only one it writes; the checker's folder
        # (here the tests') and the rest of the tree are not there, nor a
        # reference in a system folder (here /usr/bin/env stands for one);
        # it makes no namespaces of its own.
        here = os.path.dirname(os.path.abspath(__file__))
        finished = self.run_confined(
            "touch written && echo wrote >&2\n"
            "touch /usr/written 2>/dev/null || echo system read-only >&2\n"
            "ls %s 2>/dev/null || echo no tests >&2\n"
            "ls -A \"$HOME\" | wc -l >&2\n"
            "test -s /usr/bin/env || echo masked >&2\n"
            "unshare -U true 2>/dev/null || echo no namespaces >&2\n" % here,
            hidden=["/usr/bin/env"])
        said = finished.tail.decode().split("\n")
        self.assertEqual(said[:6], ["wrote", "system read-only", "no tests", "0", "masked",
                                    "no namespaces"])

    @unittest.skipUnless(os.geteuid() == 0, "as root only: runs are users of their own")
    def test_each_run_a_user_of_its_own_in_its_checks_group(self):
        # Two checks (work folders), two runs of the first: four users, the
        # runs of a check in one group, the second run able to replace what
        # the first made; and a check that takes every process it may
        # leaves the other's runs what they need.
        launcher = Launcher(Limits(), confined=True, home=self.dir + "-home")
        work = {}
        for name in ("one", "other"):
            work[name] = os.path.join(self.dir, name)
            os.mkdir(work[name])
            launcher.prepare([work[name]])
        body = "echo $(id -u) $(id -g) >&2; id -u >made\n"

        def run(name, script=body):
            program = os.path.join(work[name], "program")
            with open(program, "w") as f:
                f.write("#!/bin/sh\n" + script)
            os.chmod(program, 0o755)
            return launcher.run([program], work[name], dict(ENV, HOME=launcher.home),
                                student=True, writable=[work[name]])

        said = [run(name).tail.decode().split() for name in ("one", "one", "other")]
        self.assertTrue(all(s and s[0] not in ("0", "65534") for s in said), said)
        self.assertEqual(len({s[0] for s in said}), 3)
        self.assertEqual(said[0][1], said[1][1])
        self.assertNotEqual(said[0][1], said[2][1])
        with open(os.path.join(work["one"], "made")) as f:
            self.assertEqual(f.read().strip(), said[1][0])

        # The other check's run counts its allowance before the greedy one
        # starts, and forks once that one has taken all it may.
        other: list[Finished] = []
        late = threading.Thread(target=lambda: other.append(
            run("other", "sleep 1; (true); echo forked >&2\n")))
        late.start()
        time.sleep(0.3)
        greedy = threading.Thread(target=run, args=(
            "one", "i=0; while [ $i -lt 80 ]; do (sleep 20 &) 2>/dev/null; i=$((i+1)); done\n"
                   "sleep 20\n"))
        greedy.start()
        late.join()
        launcher.stop_all()
        greedy.join()
        self.assertEqual((other[0].returncode, other[0].tail), (0, b"forked\n"))

    @unittest.skipUnless(os.geteuid() == 0, "as root only: the sandbox then runs as another user")
    def test_a_folder_only_root_reaches_is_read_from_a_copy(self):
        # An SDK in a folder of root's alone, as a scratch prefix is.
        private = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, private)
        os.chmod(private, 0o700)
        sdk = os.path.join(private, "include")
        os.mkdir(sdk)
        with open(os.path.join(sdk, "sdk.h"), "w") as f:
            f.write("the header\n")
        program = self.script("program", "cat %s/sdk.h >&2\n" % sdk)
        launcher = Launcher(Limits(), confined=True, home=self.dir + "-home")
        launcher.prepare([self.dir])
        finished = launcher.run([program], self.dir, dict(ENV, HOME=launcher.home), student=True,
                                writable=[self.dir], readable=[sdk])
        launcher.close()
        self.assertEqual((finished.returncode, finished.tail), (0, b"the header\n"))
        self.assertFalse(launcher._staging and os.path.exists(launcher._staging))


class LimitNoteTest(unittest.TestCase):
    def test_the_limit_a_failed_process_reached(self):
        limits = Limits(memory_mb=1024, file_mb=256)

        def ended(code, tail=b"", peak=10000):
            return Finished(code, b"", tail, peak, 1.0)
        for finished, note in [
                (ended(-11, peak=900 * 1024), "memory limit of 1024 MB"),
                (ended(-6, b"terminate called after throwing 'std::bad_alloc'"), "memory limit"),
                (ended(1, b"cc1: out of memory allocating 268435472 bytes"), "memory limit"),
                (ended(2, b"PLATFORM_TRACE: t: File too large"), "file size limit of 256 MB"),
                (ended(-25), "file size limit"),
                (ended(-11), ""), (ended(0, peak=2 << 20), ""), (ended(None, peak=2 << 20), "")]:
            with self.subTest(finished.returncode, tail=finished.tail[:20]):
                if note:
                    self.assertIn(note, limit_note(finished, limits))
                else:
                    self.assertEqual(limit_note(finished, limits), "")
        self.assertEqual(limit_note(ended(-11, peak=2 << 20), None), "")


class OptionsTest(unittest.TestCase):
    def test_bounds(self):
        for parse, good, bad in [
                (option_seconds, [("5", 5.0), ("60", 60.0), ("0.5e1", 5.0), ("86400", 86400.0)],
                 ["0", "-1", "abc", "", "nan", "inf", "86401"]),
                (option_megabytes, [("64", 64), ("1024", 1024), (" 256 ", 256)],
                 ["63", "0", "-5", "1e3", "abc", "", "9" * 40])]:
            for given, expected in good:
                with self.subTest(parse.__name__, given=given):
                    self.assertEqual(parse(given), expected)
            for given in bad:
                with self.subTest(parse.__name__, given=given):
                    with self.assertRaises(ValueError) as refused:
                        parse(given)
                    self.assertNotIn("\n", str(refused.exception))
                    self.assertLess(len(str(refused.exception)), 100)


class BuildErrorTest(Scratch):
    def test_the_first_error_not_a_file_named_error(self):
        for messages, first in [
                ("students/error_handling/main.c: In function 'WndProc':\n"
                 "students/error_handling/main.c:5:3: error: expected ';' before '}' token\n",
                 "students/error_handling/main.c:5:3: error: expected ';' before '}' token"),
                ("errors/main.c:1:10: fatal error: x.h: No such file or directory\n",
                 "errors/main.c:1:10: fatal error: x.h: No such file or directory"),
                ("/usr/bin/ld: in function `WndProc':\nmain.c:(.text+0x1): undefined reference "
                 "to `SetBkMode'\ncollect2: error: ld returned 1 exit status\n",
                 "main.c:(.text+0x1): undefined reference to `SetBkMode'"),
                ("cc1: out of memory allocating 268435472 bytes\n",
                 "cc1: out of memory allocating 268435472 bytes"),
                ("", "the build failed")]:
            with self.subTest(first[:30]):
                self.assertEqual(first_error(messages), first)

    def test_the_checkers_objects_are_not_named(self):
        text = build_failure("/tmp/transform-check-x/0.o:main.c:(.text+0x1): undefined reference "
                             "to `SetBkMode'\n")
        self.assertEqual(text, "does not build: main.c:(.text+0x1): undefined reference to "
                               "`SetBkMode'\n  calls the layer lacks: SetBkMode")

    def test_a_compiler_that_meets_a_limit_or_a_full_disk(self):
        # Stand-ins for the compiler, run in the sandbox as the real one is.
        launcher = Launcher(Limits(seconds=1), confined=HAVE_BWRAP, home=self.dir + "-home")
        launcher.prepare([self.dir])
        compiler = Compiler(launcher, self.dir, [self.dir], dict(ENV, HOME=launcher.home))
        for body, code, said in [
                ("sleep 100\n", FAILED, "does not build: the compiler did not finish within 1 s"),
                ("echo 'cc1: out of memory allocating 268435472 bytes' >&2\nexit 1\n", FAILED,
                 "does not build: the compiler reached its memory limit of 1024 MB (--memory): "
                 "cc1: out of memory allocating 268435472 bytes"),
                ("echo 'main.c:9: fatal error: No space left on device' >&2\nexit 1\n",
                 NOT_JUDGED, "the file system of the temporary folder (%s) is full" % self.dir)]:
            with self.subTest(said[:40]):
                cc = self.script("cc", body)
                with self.assertRaises(Failure) as failure:
                    compile_step(compiler, [cc, "-c", "main.c"])
                self.assertEqual(failure.exception.code, code)
                self.assertIn(said, str(failure.exception))
        with self.assertRaises(Failure) as failure:
            compile_step(compiler, ["no-such-compiler-here", "-c", "main.c"])
        self.assertEqual(failure.exception.code, NOT_JUDGED)
        self.assertIn("cannot run the compiler no-such-compiler-here", str(failure.exception))


class ReferenceTest(Scratch):
    def test_a_reference_that_changes_under_a_check_cannot_judge(self):
        reference = self.script("reference", "exit 0\n")
        with Runs(ENV) as runs:
            runs.run(reference, (10, 10), "ticks 1", self.dir, label=REFERENCE)
            with open(reference, "a") as f:
                f.write("# another program\n")
            with self.assertRaises(Failure) as failure:
                runs.run(reference, (10, 10), "ticks 1", self.dir, label=REFERENCE)
        self.assertEqual(failure.exception.code, NOT_JUDGED)
        self.assertIn("changed while the check ran", str(failure.exception))

    def test_the_folders_a_run_writes(self):
        for top, folder, expected in [("/w", "/w", ["/w"]), ("/w", "/w/a/b", ["/w", "/w/a", "/w/a/b"]),
                                      ("/w", "/elsewhere", ["/w"]), ("/w", "/wx", ["/w"])]:
            with self.subTest(folder):
                self.assertEqual(folders_between(top, folder), expected)



class FullTest(Scratch):
    def test_a_full_file_system_is_the_machines_not_the_students(self):
        for error, code, said in [
                (OSError(errno.ENOSPC, "No space left on device", "/tmp/w/f"), NOT_JUDGED,
                 "the file system of the temporary folder (/tmp/w) is full"),
                (OSError(errno.EDQUOT, "Disk quota exceeded", "/tmp/w/f"), NOT_JUDGED, "is full"),
                (OSError(errno.ENOENT, "No such file or directory", "/tmp/w/f"), FAILED,
                 "files went missing while it ran (No such file or directory: f)")]:
            with self.subTest(error.strerror):
                failure = gone("student's program", error)
                self.assertEqual(failure.code, code)
                self.assertIn(said, str(failure))

    def test_a_program_that_cannot_write_its_files_for_want_of_space(self):
        program = self.script("program", "echo 'student: f: No space left on device' >&2\n"
                              "exit 2\n")
        with Runs(ENV) as runs:
            with self.assertRaises(Failure) as failure:
                runs.run(program, (10, 10), "ticks 1", self.dir)
        self.assertEqual(failure.exception.code, NOT_JUDGED)
        self.assertIn("is full; free some space", str(failure.exception))


if __name__ == "__main__":
    unittest.main()

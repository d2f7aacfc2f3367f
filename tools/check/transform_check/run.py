"""Running the student's program and the reference headless on the virtual clock.

Every headless run goes through Runs.run, which owns the environment and
the verdict on how a run ended, and starts the program through the
sandbox's launcher (sandbox.py), which owns the sandbox, the limits and the
clean-up: the student's program runs in the sandbox, its work folder the
only one it may write, with an environment of its own (nothing of the
checker's, no TRANSFORM_CHECK_PROGRAMS); the reference runs outside it,
checked before each run to be the file the check started with. A
program runs in a folder of its own, where its script's files are, so that
the script names them briefly; its standard output is thrown away and only
the last TAIL bytes of its standard error are kept, however much it
prints. A file of a run that is gone when the checker reads it (the
program removed it, or its folder) fails that program's check. The runs go on side by
side, each a process of its own: the reference's while the student's
sources build, both sizes at once, and the two runs again to a differing
frame. Each program's fingerprints are run once, so that a batch runs the
reference's once for all its programs.
"""

from __future__ import annotations

import concurrent.futures
import errno
import hashlib
import os
import re
import shutil
import signal
import tempfile
import threading
from collections.abc import Callable, Mapping, Sequence
from typing import NamedTuple, Optional, TypeVar

from .exercises import Exercise, Size
from .failure import FAILED, NOT_JUDGED, Failure
from .sandbox import DEFAULT_TIMEOUT, KEEP, Launcher, cpu_seconds, limit_note
from .moments import TRACED, Moment, capture_script, fingerprint_script, moments, steps_to
from .traces import Call, trace_frames

WORKERS = 4  # runs side by side: two sizes, each the student's and the reference's
TAIL = KEEP  # bytes of a program's standard error kept, its last
# The longest script a program can be given: Linux takes an environment
# string of at most 128 KiB, PLATFORM_SCRIPT= and its end included.
LONGEST_SCRIPT = 128 * 1024 - 64
# The files of a fingerprint run, in its folder: the fingerprints and the
# trace of its end.
PRINTS, END = "f", "e"
# The reference's frames kept for the student's run to judge its own
# against, beside both runs' folders, and the judge step's lines.
FRAMES, JUDGED = "F", "j"

REFERENCE = "reference"
SIGNALS = {-signal.SIGSEGV: "SIGSEGV", -signal.SIGABRT: "SIGABRT", -signal.SIGFPE: "SIGFPE",
           -signal.SIGBUS: "SIGBUS", -signal.SIGILL: "SIGILL", -signal.SIGKILL: "SIGKILL",
           -signal.SIGTERM: "SIGTERM", -signal.SIGXCPU: "SIGXCPU",
           -signal.SIGXFSZ: "SIGXFSZ"}
# The environment a student's program starts with, besides its PLATFORM_
# settings and HOME.
STUDENT_ENVIRONMENT = {"PATH": "/usr/local/bin:/usr/bin:/bin", "TMPDIR": "/tmp",
                       "LANG": "C.UTF-8"}

T = TypeVar("T")


class Ran(NamedTuple):
    """A run that ended well: the processor time it used."""

    cpu_seconds: float


class Fingerprints(NamedTuple):
    """A fingerprint run: a line a moment, the GDI objects its trace says
    were left at exit, and the processor time it used."""

    lines: list[str]
    gdi_left: Optional[int]
    cpu_seconds: float


class RunFailed(Exception):
    """A run that did not end well: killed for its time, or its exit code."""

    def __init__(self, label: str, returncode: Optional[int], stderr: bytes = b"",
                 seconds: float = 0, note: str = "") -> None:
        super().__init__(label)
        self.label, self.returncode = label, returncode
        self.stderr = stderr  # the last TAIL bytes of its standard error at most
        self.last = escaped(last_line(stderr))
        self.seconds = seconds  # its time limit
        self.note = note  # the limit it reached, in words, when it reached one

    def reason(self, where: str) -> str:
        """The line that says how and where the run failed."""
        if self.returncode is None:
            return ("the %s did not finish within %g s, its time limit (--timeout): %s"
                    % (self.label, self.seconds, where))
        code = self.returncode
        if code == -signal.SIGXCPU:
            how = ("used up its %d s of CPU time, its limit (--timeout and a second),"
                   % cpu_seconds(self.seconds))
        elif code < 0:
            how = "crashed with %s" % SIGNALS.get(code, "signal %d" % -code)
        else:
            how = "ended with exit code %d" % code
        last = self.last
        return "the %s %s %s%s%s" % (self.label, how, where, self.note,
                                     (": " + last) if last else "")


def last_line(output: bytes, most: int = 300) -> bytes:
    """The last line of OUTPUT that is not blank, its last MOST bytes."""
    for line in reversed(output.splitlines()):
        if line.strip():
            return line.strip()[-most:]
    return b""


def escaped(text: bytes) -> str:
    """TEXT as one line of ASCII: each byte outside 0x20..0x7E as \\xNN, so
    that what a program printed cannot move the terminal's cursor or
    change its colours (the page escapes it for HTML besides)."""
    return "".join(chr(b) if 0x20 <= b <= 0x7E else "\\x%02X" % b for b in text)


def folders_between(top: str, folder: str) -> list[str]:
    """TOP and every folder from it down to FOLDER, when FOLDER is in TOP."""
    if not (folder + "/").startswith(top.rstrip("/") + "/"):
        return [top]
    found = [top]
    for part in os.path.relpath(folder, top).split(os.sep):
        if part not in (".", ""):
            found.append(os.path.join(found[-1], part))
    return found


# The errors of a file system that is full: the machine's, never a verdict.
FULL = {errno.ENOSPC, errno.EDQUOT}
FULL_WORDS = (b"No space left on device", b"Disk quota exceeded")


def full(where: str) -> Failure:
    """The failure of a check whose temporary folder's file system is full."""
    return Failure("the file system of the temporary folder (%s) is full; free some space, or "
                   "set TMPDIR to a folder elsewhere" % where, NOT_JUDGED)


def gone(label: str, error: OSError) -> Failure:
    """The failure of a check whose program's files went missing: the
    program's own doing, so it fails (the reference's cannot be judged);
    a full file system is the machine's, and cannot be judged."""
    if error.errno in FULL:
        return full(os.path.dirname(error.filename or "") or tempfile.gettempdir())
    what = os.path.basename(error.filename) if error.filename else ""
    return Failure("the %s's files went missing while it ran (%s%s)"
                   % (label, error.strerror or error, (": " + what) if what else ""),
                   FAILED if label != REFERENCE else NOT_JUDGED)


class Runs:
    """The runs of one check or batch: the pool they go on in, the fingerprint
    runs already started, and the reference's folder. Made in main and
    closed at its end, which waits for the runs and removes the folder."""

    def __init__(self, environ: Mapping[str, str], workers: int = WORKERS,
                 launcher: Optional[Launcher] = None, closes_launcher: bool = True) -> None:
        self.environ = {k: v for k, v in environ.items() if not k.startswith("PLATFORM_")}
        self.launcher = launcher or Launcher()
        self._closes_launcher = closes_launcher
        home = self.launcher.home or environ.get("HOME") or "/"
        self.student_environ = dict(STUDENT_ENVIRONMENT, HOME=home)
        self._digests: dict[str, bytes] = {}
        self._digest_lock = threading.Lock()
        self._pool = concurrent.futures.ThreadPoolExecutor(max_workers=workers)
        self._fingerprints: dict[tuple[str, Size, tuple[int, ...]],
                                 concurrent.futures.Future[Fingerprints]] = {}
        self._probes: dict[str, concurrent.futures.Future[list[str]]] = {}
        self._reference_folder: Optional[str] = None

    def __enter__(self) -> Runs:
        return self

    def __exit__(self, *exc: object) -> None:
        self._pool.shutdown(wait=True)
        if self._closes_launcher:
            self.launcher.close()
        if self._reference_folder:
            shutil.rmtree(self._reference_folder, ignore_errors=True)

    def submit(self, work: Callable[..., T], *args: object) -> concurrent.futures.Future[T]:
        """WORK(*ARGS) on the pool, beside the other runs."""
        return self._pool.submit(work, *args)

    def run(self, program: str, size: Size, script: str, folder: str,
            capture: Optional[str] = None, trace: Optional[str] = None,
            fingerprint: Optional[str] = None, label: str = "program") -> Ran:
        """PROGRAM run headless at SIZE on SCRIPT in FOLDER, how long it took;
        RunFailed when it does not end within RUN_TIMEOUT or ends with an
        exit code other than 0, Failure when it cannot be started there or
        its script is too long to give it."""
        if len(script.encode()) > LONGEST_SCRIPT:
            raise Failure("the %s's script is %d bytes, more than a program can be given "
                          "(%d); give fewer --ticks" % (label, len(script.encode()),
                                                        LONGEST_SCRIPT))
        student = label != REFERENCE
        env = dict(self.student_environ if student else self.environ)
        env.update(PLATFORM_BACKEND="headless", PLATFORM_CLIENT="%dx%d" % size,
                   PLATFORM_SCRIPT=script)
        if capture:
            env["PLATFORM_CAPTURE"] = capture
        if trace:
            env["PLATFORM_TRACE"] = trace
        if fingerprint:
            env["PLATFORM_FINGERPRINT"] = fingerprint
        launcher = self.launcher
        # The student's program is in its work folder, the one folder its
        # sandbox may write.
        work = os.path.dirname(os.path.abspath(program))
        try:
            if student:
                launcher.prepare(folders_between(work, os.path.abspath(folder)))
            else:
                self.check_reference(program)
            # The reference is trusted, and keeps at least the default time
            # however short the student's is.
            seconds = (launcher.limits.seconds if student
                       else max(launcher.limits.seconds, DEFAULT_TIMEOUT))
            finished = launcher.run([program], folder, env, student=student,
                                    writable=[work] if student else [], timeout=seconds)
        except OSError as error:
            raise gone(label, error)
        if finished.returncode != 0 and any(w in finished.tail for w in FULL_WORDS):
            raise full(work)
        if finished.returncode != 0:
            raise RunFailed(label, finished.returncode, finished.tail, seconds,
                            limit_note(finished, launcher.limits if student else None))
        return Ran(finished.cpu_seconds)

    def check_reference(self, program: str) -> None:
        """Failure unless PROGRAM is the file it was at its first run of the
        check: a reference that changes under a check cannot judge it."""
        with open(program, "rb") as f:
            digest = hashlib.sha256(f.read()).digest()
        with self._digest_lock:
            first = self._digests.setdefault(program, digest)
        if digest != first:
            raise Failure("the reference %s changed while the check ran; it cannot judge "
                          "(build or install it again)" % program, NOT_JUDGED)

    def probe(self, program: str, size: Size, folder: str, label: str) -> list[str]:
        """The trace of PROGRAM's start and first tick: its timers, its pens
        and brushes, how it waits and where it draws."""
        path = os.path.join(folder, "%s-start.trace" % os.path.basename(program))
        try:
            self.run(program, size, "ticks 1", folder, trace=path, label=label)
        except RunFailed as failed:
            raise Failure(failed.reason("at its start or its first tick"),
                          FAILED if label != REFERENCE else NOT_JUDGED)
        try:
            with open(path, errors="replace") as f:
                return [line.strip() for line in f]
        except OSError as error:
            raise gone(label, error)

    def probe_ahead(self, program: str, size: Size, folder: str,
                    label: str) -> concurrent.futures.Future[list[str]]:
        """probe on the pool, once a program."""
        if program not in self._probes:
            self._probes[program] = self.submit(self.probe, program, size, folder, label)
        return self._probes[program]

    def fingerprints_of(self, program: str, size: Size, points: Sequence[Moment],
                        periods: Sequence[int], folder: str, label: str) -> Fingerprints:
        """The picture at every moment as its fingerprint (a line of the size
        and a hash of the pixels each; equal lines, equal pictures; no PNG is
        written), and what the trace says at its end, the run's files in
        FOLDER. A program that fails part way is named with the moment it
        failed at."""
        tag = "%dx%d" % size
        path, end = os.path.join(folder, PRINTS), os.path.join(folder, END)
        script = fingerprint_script(steps_to(points, periods), PRINTS) + ["trace " + END]
        try:
            os.makedirs(folder, exist_ok=True)
            ran = self.run(program, size, ";".join(script), folder, label=label)
        except RunFailed as failed:
            done = 0
            try:
                with open(path) as f:
                    done = len(f.read().splitlines())
            except OSError:
                pass
            if failed.returncode is None:
                where = ("no paint after tick %d" % points[done - 1].tick if done
                         else "no first paint")
            else:
                where = "at tick %d" % points[min(done, len(points) - 1)].tick
            raise Failure("%s: %s" % (tag, failed.reason(where)),
                          FAILED if label != REFERENCE else NOT_JUDGED)
        except Failure as failure:
            raise Failure("%s: %s" % (tag, failure), failure.code)
        except OSError as error:
            failure = gone(label, error)
            raise Failure("%s: %s" % (tag, failure), failure.code)
        left = None
        try:
            with open(path, errors="replace") as f:
                lines = f.read().splitlines()
            with open(end, errors="replace") as f:
                for line in f:
                    m = re.match(r"# exit -?\d+.*, (\d+) GDI objects left", line)
                    if m:
                        left = int(m.group(1))
        except OSError as error:
            failure = gone(label, error)
            raise Failure("%s: %s" % (tag, failure), failure.code)
        return Fingerprints(lines, left, ran.cpu_seconds)

    def fingerprints_ahead(self, program: str, size: Size, points: Sequence[Moment],
                           periods: Sequence[int], folder: str, label: str) -> None:
        """Starts the fingerprint run of PROGRAM at SIZE with PERIODS unless
        it has had it, in a folder of its own in FOLDER."""
        key = (program, size, tuple(periods))
        if key not in self._fingerprints:
            run_folder = os.path.join(folder, "%s-%dx%d-%s.fingerprints" % (
                os.path.basename(program), size[0], size[1], "-".join(map(str, periods))))
            self._fingerprints[key] = self.submit(self.fingerprints_of, program, size, points,
                                                  periods, run_folder, label)

    def fingerprints(self, program: str, size: Size, periods: Sequence[int]) -> Fingerprints:
        """The fingerprints of a run fingerprints_ahead started, once it is done."""
        return self._fingerprints[(program, size, tuple(periods))].result()

    def reference_ahead(self, reference: str, exercise: Exercise, ticks: int) -> None:
        """The reference's runs, started before the student's sources build, in
        a folder of their own that outlives each program's of a batch."""
        if not self._reference_folder:
            self._reference_folder = tempfile.mkdtemp(prefix="transform-check-reference-")
        self.probe_ahead(reference, exercise.sizes[0], self._reference_folder, REFERENCE)
        for size in exercise.sizes:
            self.fingerprints_ahead(reference, size, moments(exercise, size, ticks),
                                    [exercise.timer_ms], self._reference_folder, REFERENCE)

    def judged(self, student: str, reference: str, size: Size, points: Sequence[Moment],
               periods: Sequence[int], reference_periods: Sequence[int], wanted: Sequence[int],
               traced: int, folder: str) -> tuple[dict[int, str], dict[int, str],
                                                  list[Call], list[Call], dict[int, str]]:
        """The WANTED moments' frames judged in the student's run: the
        reference runs first, keeping those frames in a frames file,
        then the student's program, judging its own against them (the judge
        step's lines by moment). Both capture and trace the frame at moment
        TRACED as captured does. The frames file goes once it is read: a
        grid's 400 frames are some 150 MB."""
        frames = os.path.join(folder, FRAMES)
        rfolder, sfolder = os.path.join(folder, REFERENCE), os.path.join(folder, "student")
        label = "student's program"
        try:
            rpaths, rcalls = self.captured(
                reference, size, points, reference_periods, wanted, traced, rfolder, REFERENCE,
                lambda i: ["frame ../" + FRAMES])
            spaths, scalls = self.captured(
                student, size, points, periods, wanted, traced, sfolder, label,
                lambda i: ["judge ../%s %s" % (FRAMES, JUDGED)])
        except RunFailed as failed:
            # A program that ran to its end before and not now is not the
            # same program from run to run.
            raise Failure("%dx%d: %s" % (size + (failed.reason(
                "when run again to judge its differing frames"),)),
                FAILED if failed.label != REFERENCE else NOT_JUDGED)
        finally:
            if os.path.exists(frames):
                os.remove(frames)
        try:
            with open(os.path.join(sfolder, JUDGED)) as f:
                lines = f.read().splitlines()
        except OSError as error:
            raise gone("student's program", error)
        if len(lines) != len(wanted):
            raise Failure("%dx%d: the student's program, run again to judge its differing frames, "
                          "ended after %d of them of %d" % (size + (len(lines), len(wanted))),
                          FAILED)
        return spaths, rpaths, scalls, rcalls, dict(zip(wanted, lines))

    def captured(self, program: str, size: Size, points: Sequence[Moment],
                 periods: Sequence[int], wanted: Sequence[int], traced: int, folder: str,
                 label: str, at_wanted: Optional[Callable[[int], list[str]]] = None
                 ) -> tuple[dict[int, str], list[Call]]:
        """The pictures at the WANTED moments, run again as far as the last
        of them (PNG files by moment), and the drawing calls of the frame at
        moment TRACED; or, given AT_WANTED, those steps at the wanted moments
        and the picture at TRACED alone."""
        os.makedirs(folder)
        trace = os.path.join(folder, TRACED)
        steps = steps_to(points, periods)
        if at_wanted:
            script = capture_script(steps, wanted, traced, at_wanted, [traced])
        else:
            script = capture_script(steps, wanted, traced)
        from_start = not any(steps[i] for i in range(1, traced + 1))
        self.run(program, size, ";".join(script), folder, trace=trace if from_start else None,
                 label=label)
        try:
            frames = [f for f in trace_frames(trace) if f] if os.path.exists(trace) else []
        except OSError as error:
            raise gone(label, error)
        calls = (frames[0] if from_start else frames[-1]) if frames else []
        return {i: os.path.join(folder, str(i)) for i in wanted}, calls

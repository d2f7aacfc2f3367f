"""Every process of a check starts here: a student's compiler and program in
the sandbox, under the limits, and the reference beside them, unconfined.

The sandbox is bubblewrap's (`bwrap`): the system (/usr, /etc and the
links at the top) read-only, an empty home and a private /tmp on small
tmpfs, the check's work folder the only writable place, what the compiler
reads (the SDK's folders, the sources' copies, build.py) read-only, no
network (a loopback of its own), and
namespaces of its own for processes, IPC and the host name. The reference
programs are masked where a bound folder holds them. When the program
ends, its process namespace ends with it, and with it every process it
started; bwrap dies with the checker (PR_SET_PDEATHSIG), and the checker's
SIGINT, SIGTERM and SIGHUP kill every live sandbox before it exits.

The limits are rlimits set by prlimit before bwrap starts, so that they hold
for every process inside: the address space (--memory), CPU time (the
run's --timeout), the size of a file, no core file, and processes. The
kernel counts RLIMIT_NPROC per real user, every process of that user on the
machine, and never for root: as root each run of a student's compiler or
program is a user of its own that no account, group or subordinate range
has, in a group of its check's own (the one that may write its work
folder), so that no run's processes count against another's allowance of
PROCESSES: a student that forks all it may leaves every other run, its own
other ones and its classmates', what they need to start. Inside, nothing
has a capability or can make a namespace. A folder other users cannot
reach (the SDK in a folder of root's alone) is bound from a copy, made
once a check.

Without bwrap, or where it cannot make its namespaces, the check stops with
one line that says what helps; --no-sandbox runs the students' code
unconfined, as the checker's user, with the same limits, in a process
group of its own that is killed when the run ends (a process that leaves
the group outlives it).
"""

from __future__ import annotations

import grp
import os
import pwd
import random
import re
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
from collections.abc import Callable, Iterable, Mapping, Sequence
from types import FrameType
from typing import NamedTuple, Optional, Union

DEFAULT_TIMEOUT = 60  # seconds a run or a build step may take, and its CPU time
DEFAULT_MEMORY_MB = 1024  # the address space of each process
PROCESSES = 64  # processes and threads a sandbox may start
FILE_MB = 256  # the largest file it may write
TMPFS_MB = 64  # its /tmp and its home, each
KEEP = 64 * 1024  # bytes of a process's standard error kept: its first and its last
NOBODY = 65534
# The ids of the users and groups the sandbox's runs are, as root: below
# 2^31 (ids from there on some tools take for negative), above every account
# a Debian machine makes and the ranges its containers are usually given.
SANDBOX_IDS = range(0x60000000, 0x61000000)
# The system a sandbox sees, read-only, as the host has it: a folder bound,
# a link made again.
SYSTEM = ("/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32")
# The signals a process can die of, which bwrap reports as 128 + the number.
KILLING = {int(s) for s in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL,
                            signal.SIGTRAP, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE,
                            signal.SIGKILL, signal.SIGUSR1, signal.SIGSEGV, signal.SIGUSR2,
                            signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGXCPU,
                            signal.SIGXFSZ, signal.SIGSYS)}
# A folder or file bound read-only where it is, or a file (a copy) bound
# where another is.
Bound = Union[str, tuple[str, str]]
# What a .exe's Wine is held to (wine.py), told at the check's start.
UNCONFINED = ("under Wine the program is not sandboxed: it runs as you, with your files and "
              "network; held only to files of %d MB, no core file and %d processes more")
MEMORY_WORDS = re.compile(rb"bad_alloc|Cannot allocate memory|out of memory|memory exhausted")
# In a sandbox the program is the child of bwrap's own first process, whose
# processor time never reaches the checker: a shell between them waits for
# the program and writes the time it and what it waited for used (`times`)
# to the file $1. The program gets the shell's standard error as it came;
# the shell's own, where it would name a signal death, is quiet. Its exit
# code is the program's, a signal as 128 + its number, as bwrap's is.
TIMED = 't=$1; shift; exec 3>&2 2>/dev/null; (exec "$@" 2>&3 3>&-); s=$?; times >"$t"; exit $s'
TIMES = re.compile(r"^(\d+)m([\d.]+)s (\d+)m([\d.]+)s$")


class Limits(NamedTuple):
    """What a student's process may use."""

    seconds: float = DEFAULT_TIMEOUT
    memory_mb: int = DEFAULT_MEMORY_MB
    processes: int = PROCESSES
    file_mb: int = FILE_MB


class Finished(NamedTuple):
    """A process that ended: its exit code (negative: the signal that killed
    it; None: killed at its time limit), its standard error's first and last
    KEEP bytes, its tree's peak resident set, how long it took and the
    processor time its tree used (the one figure of its speed that another
    check beside it barely changes)."""

    returncode: Optional[int]
    head: bytes
    tail: bytes
    peak_kib: int
    seconds: float
    cpu_seconds: float = 0.0


class Unavailable(Exception):
    """The sandbox cannot be made here: the line that says why and what helps."""


class Interrupted(Exception):
    """SIGINT, SIGTERM or SIGHUP reached the checker."""


def option_seconds(text: str) -> float:
    """--timeout as seconds; ValueError with the line that says why."""
    try:
        seconds = float(text)
    except ValueError:
        seconds = 0.0
    if not 1 <= seconds <= 86400:
        raise ValueError("--timeout %r: give seconds from 1 to 86400" % text[:40])
    return seconds


def option_megabytes(text: str) -> int:
    """--memory as MB; ValueError with the line that says why."""
    digits = text.strip()
    if not (digits.isascii() and digits.isdigit() and len(digits) <= 8
            and 64 <= int(digits) <= 1048576):
        raise ValueError("--memory %r: give a whole number of MB from 64 to 1048576" % text[:40])
    return int(digits)


def tasks_of(uid: int, proc: str = "/proc") -> int:
    """The processes and threads of UID on the machine, as RLIMIT_NPROC
    counts them (by the owner of /proc/PID, near enough)."""
    count = 0
    for name in os.listdir(proc):
        if name.isdigit():
            try:
                if os.stat(os.path.join(proc, name)).st_uid == uid:
                    count += len(os.listdir(os.path.join(proc, name, "task")))
            except OSError:
                pass
    return count


def subordinate_ranges(files: Sequence[str] = ("/etc/subuid", "/etc/subgid")) -> list[range]:
    """The ids given to users' containers (user:first:count lines)."""
    found = []
    for path in files:
        try:
            with open(path, errors="replace") as f:
                for line in f:
                    parts = line.strip().split(":")
                    if len(parts) == 3 and parts[1].isdigit() and parts[2].isdigit():
                        found.append(range(int(parts[1]), int(parts[1]) + int(parts[2])))
        except OSError:
            pass
    return found


def cpu_seconds(seconds: float) -> int:
    """The CPU time each process may use, a second beyond the run's time: a
    process of one thread meets the time limit first, one of many threads
    may meet this one."""
    return int(seconds + 0.999) + 1


def nobody_reaches(path: str) -> bool:
    """Whether any user may reach PATH and read it: every folder on the way
    searchable by others, and the path itself readable."""
    path = os.path.abspath(path)
    folder = os.path.dirname(path)
    while True:
        try:
            if not os.stat(folder).st_mode & stat.S_IXOTH:
                return False
        except OSError:
            return False
        if folder == "/":
            break
        folder = os.path.dirname(folder)
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return False
    need = stat.S_IROTH | (stat.S_IXOTH if stat.S_ISDIR(mode) else 0)
    return mode & need == need


def inside(path: str, folders: Iterable[str]) -> bool:
    """Whether PATH is one of FOLDERS or lies under one."""
    return any(path == f or path.startswith(f.rstrip("/") + "/") for f in folders)


def limit_note(finished: Finished, limits: Optional[Limits]) -> str:
    """Words for a process that failed at its memory or file size limit, or
    none: the limits end a process with an error of its own (no memory, a
    file too large), so its last words and its peak say which."""
    if not limits or finished.returncode in (0, None):
        return ""
    near = finished.peak_kib >= limits.memory_mb * 1024 * 3 // 4
    if near or MEMORY_WORDS.search(finished.tail):
        return " (it reached its memory limit of %d MB, --memory)" % limits.memory_mb
    if finished.returncode == -signal.SIGXFSZ or b"File too large" in finished.tail:
        return " (it reached its file size limit of %d MB)" % limits.file_mb
    return ""


class Launcher:
    """Starts every process of a check and ends it: made in main, closed at
    its end. CONFINED is False for --no-sandbox."""

    def __init__(self, limits: Limits = Limits(), confined: bool = False,
                 hidden: Sequence[str] = (), home: Optional[str] = None) -> None:
        self.limits, self.confined = limits, confined
        # A reference by its name and, where that is a link, by its file's.
        self.hidden = sorted({f(p) for p in hidden for f in (os.path.abspath, os.path.realpath)})
        self.home = home
        self.root = os.geteuid() == 0
        self.bwrap = "bwrap"  # the command, another in the tests
        # The live processes, each with the work folder it may write.
        self._live: dict[int, Optional[str]] = {}
        self._ended: set[str] = set()  # work folders whose check has its verdict
        self._copies: dict[str, str] = {}  # folders others cannot reach, by their copy
        self._staging: Optional[str] = None
        self._lock = threading.Lock()
        self._timed = 0  # runs whose processor time a file says
        self._groups: dict[str, int] = {}  # as root, the group of each work folder
        self._taken: set[int] = set()  # the ids handed out
        self.stopping = False

    def __reduce__(self) -> tuple[object, ...]:
        # A batch's worker process gets the same settings, with processes of
        # its own to end.
        return (Launcher, (self.limits, self.confined, self.hidden, self.home),
                {"bwrap": self.bwrap})

    # The command lines.

    def _rlimits(self, limits: Limits, uid: int) -> list[str]:
        memory = limits.memory_mb * 1024 * 1024
        cpu = cpu_seconds(limits.seconds)
        return ["prlimit", "--as=%d" % memory, "--cpu=%d:%d" % (cpu, cpu + 1),
                "--fsize=%d" % (limits.file_mb * 1024 * 1024), "--core=0",
                "--nproc=%d" % (tasks_of(uid) + limits.processes), "--"]

    def _bwrap(self, cwd: str, writable: Sequence[str],
               readable: Sequence[Bound]) -> list[str]:
        # No namespaces of its own inside: the kernel's least-used paths stay
        # out of a student's reach. bwrap keeps the session and process group
        # it is started in (a new one, with no terminal: run), so that one
        # kill of the group ends its two processes at once; a kill that
        # found the inner one not yet tied to the outer's life would leave
        # the sandbox running.
        argv = [self.bwrap, "--unshare-all", "--unshare-user", "--disable-userns",
                "--die-with-parent", "--cap-drop", "ALL"]
        for path in SYSTEM:
            if os.path.islink(path):
                argv += ["--symlink", os.readlink(path), path]
            elif os.path.isdir(path):
                argv += ["--ro-bind", path, path]
        argv += ["--proc", "/proc", "--dev", "/dev"]
        size = str(TMPFS_MB * 1024 * 1024)
        argv += ["--size", size, "--tmpfs", "/tmp"]
        if self.home and not inside(self.home, SYSTEM) and self.home not in ("/", "/tmp"):
            argv += ["--size", size, "--tmpfs", self.home]
        bound = list(SYSTEM)
        for path in readable:
            source, target = (path, path) if isinstance(path, str) else path
            argv += ["--ro-bind", self._reachable(source), target]
            bound.append(target)
        for path in writable:
            argv += ["--bind", path, path]
            bound.append(path)
        for path in self.hidden:
            if os.path.exists(path) and inside(path, bound):
                argv += ["--ro-bind", "/dev/null", path]
        if not inside(cwd, bound):
            argv += ["--dir", cwd]
        return argv + ["--chdir", cwd, "--"]

    def command(self, argv: Sequence[str], cwd: str, writable: Sequence[str] = (),
                readable: Sequence[Bound] = (), student: bool = True,
                times: Optional[str] = None) -> list[str]:
        """ARGV as it is started: in the sandbox and under the limits when
        STUDENT (the student's program, or the compiler of its sources), as
        it is for the reference. In the sandbox, TIMES names the file where
        the processor time it used is written (TIMED); as root it runs as a
        user of its own, in the group of the work folder WRITABLE[0]."""
        if not student:
            return list(argv)
        if self.confined and self.root:
            user = self._unused_id()
            group = self._groups.get(writable[0], NOBODY) if writable else NOBODY
            head = self._rlimits(self.limits, user)
            head += ["setpriv", "--reuid=%d" % user, "--regid=%d" % group, "--clear-groups",
                     "--"]
        else:
            head = self._rlimits(self.limits, os.getuid())
        # Killed with the thread that starts it, from before bwrap runs (a
        # change of user clears it, hence after that): bwrap's own
        # --die-with-parent comes too late for a checker killed as it starts.
        head += ["setpriv", "--pdeathsig", "KILL", "--"]
        if self.confined:
            head += self._bwrap(cwd, writable, readable)
            if times:
                head += ["/bin/sh", "-c", TIMED, "sh", times]
        return head + list(argv)

    def _reachable(self, path: str) -> str:
        """PATH, or where any user, as which a sandbox starts as root, can
        reach a copy of it: bwrap finds what it binds with its own user's
        rights."""
        if not (self.confined and self.root) or nobody_reaches(path):
            return path
        with self._lock:
            if path not in self._copies:
                if not self._staging:
                    self._staging = tempfile.mkdtemp(prefix="transform-check-sdk-")
                    os.chmod(self._staging, 0o755)
                copy = os.path.join(self._staging, str(len(self._copies)))
                if os.path.isdir(path):
                    shutil.copytree(path, copy, symlinks=False)
                else:
                    shutil.copyfile(path, copy)
                for folder, _, files in os.walk(copy):
                    os.chmod(folder, 0o755)
                    for name in files:
                        os.chmod(os.path.join(folder, name), 0o644)
                if not os.path.isdir(copy):
                    os.chmod(copy, 0o644)
                self._copies[path] = copy
            return self._copies[path]

    def close(self) -> None:
        """Removes the copies made for the sandbox's users."""
        if self._staging:
            shutil.rmtree(self._staging, ignore_errors=True)

    def check_available(self) -> None:
        """Unavailable when no sandbox can be made here, with what helps; the
        limits need util-linux's prlimit and setpriv even unconfined."""
        for tool in ("prlimit", "setpriv"):
            if not shutil.which(tool):
                raise Unavailable("cannot limit the students' programs: %s is not installed "
                                  "(Debian's util-linux); install it" % tool)
        if not self.confined:
            return
        if not shutil.which(self.bwrap):
            raise Unavailable("cannot confine the students' programs: %s is not installed "
                              "(Debian's bubblewrap); install it, or give --no-sandbox to run "
                              "them unconfined, as you" % self.bwrap)
        probe = self.command(["true"], "/")
        try:
            # In a session of its own, as every run is: bwrap's inner process
            # outlives the outer one by a moment, and not in the teacher's
            # process group.
            result = subprocess.run(probe, stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=30, start_new_session=True)
        except (OSError, subprocess.TimeoutExpired) as error:
            raise Unavailable("cannot confine the students' programs: %s" % error) from None
        if result.returncode != 0:
            said = result.stderr.decode(errors="replace").strip().splitlines()
            raise Unavailable(
                "cannot confine the students' programs: %s (bwrap needs user namespaces: "
                "sysctl user.max_user_namespaces=15000, and kernel.unprivileged_userns_clone=1 "
                "or kernel.apparmor_restrict_unprivileged_userns=0 where the kernel has them); "
                "or give --no-sandbox to run them unconfined, as you"
                % (said[-1] if said else "bwrap ended with exit code %d" % result.returncode))

    def prepare(self, folders: Iterable[str]) -> None:
        """Makes FOLDERS, a work folder and folders within it, writable for
        the sandbox's runs: as root, for the work folder's group, in which
        every run of its check is (what a run makes there stays the group's,
        and writable for it: run)."""
        if self.confined and self.root:
            folders = list(folders)
            if not folders:
                return
            with self._lock:
                group = self._groups.get(folders[0])
            if group is None:
                fresh = self._unused_id()
                with self._lock:
                    group = self._groups.setdefault(folders[0], fresh)
            for folder in folders:
                os.chown(folder, -1, group)
                os.chmod(folder, 0o2770)

    def _unused_id(self) -> int:
        """An id in SANDBOX_IDS that no user, group or subordinate range has,
        nor another run of this checker was given. Drawn at random, so that
        two checkers side by side (a class's workers) meet on one only by a
        chance of some 1 in 16 million a pair of runs; the limit on processes
        counts from what that user has when the run starts, so even then
        neither is held by the other."""
        ranges = subordinate_ranges()
        while True:
            candidate = random.randrange(SANDBOX_IDS.start, SANDBOX_IDS.stop)
            with self._lock:
                if candidate in self._taken:
                    continue
                self._taken.add(candidate)
            if any(candidate in r for r in ranges):
                continue
            try:
                pwd.getpwuid(candidate)
                continue
            except KeyError:
                pass
            try:
                grp.getgrgid(candidate)
                continue
            except KeyError:
                return candidate

    # Starting and ending.

    def run(self, argv: Sequence[str], cwd: str, env: Mapping[str, str], *,
            student: bool, writable: Sequence[str] = (), readable: Sequence[Bound] = (),
            timeout: Optional[float] = None) -> Finished:
        """ARGV run in CWD to its end or its time limit, its standard output
        thrown away and its standard error drained as it comes; every
        process it started is ended with it. OSError when it cannot start."""
        if self.stopping:
            raise Interrupted("the check was interrupted")
        times = None
        if self.confined and student and writable:
            with self._lock:
                self._timed += 1
                times = os.path.join(writable[0], ".times-%d-%d" % (os.getpid(), self._timed))
        command = self.command(argv, cwd, writable, readable, student, times)
        limit = timeout if timeout is not None else self.limits.seconds
        started = time.monotonic()
        # As root, what a run makes is its group's to write, so that the next
        # run of the check, another user, may (prepare).
        process = subprocess.Popen(command, env=dict(env), cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   start_new_session=True,
                                   umask=0o007 if self.confined and self.root and student else -1)
        with self._lock:
            self._live[process.pid] = writable[0] if writable else None
            stopping = self.stopping or bool(writable and writable[0] in self._ended)
        if stopping:
            self._kill(process.pid)
        head, tail = bytearray(), bytearray()
        drain = threading.Thread(target=drained, args=(process.stderr, head, tail), daemon=True)
        drain.start()
        returncode: Optional[int]
        try:
            returncode, peak, cpu = waited(process.pid, limit)
            if returncode is None:
                self._kill(process.pid)
                _, peak, cpu = waited(process.pid, None)
            process.returncode = returncode if returncode is not None else -signal.SIGKILL
            # bwrap ends as its program did, a signal as 128 + the signal's
            # number; the signals a program can die of are read back.
            if (self.confined and student and returncode is not None
                    and returncode - 128 in KILLING):
                returncode = 128 - returncode
        finally:
            # What stayed in the process group (unconfined) goes with the run.
            self._kill(process.pid)
            with self._lock:
                self._live.pop(process.pid, None)
        drain.join(timeout=1)
        if not drain.is_alive():
            process.stderr.close()  # type: ignore[union-attr]
        if times:
            cpu = timed(times)
        return Finished(returncode, bytes(head), bytes(tail), peak, time.monotonic() - started,
                        cpu)

    def _kill(self, pid: int) -> None:
        try:
            os.killpg(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def end(self, work: str) -> None:
        """Kills the live processes that write WORK: a program whose check
        has its verdict needs no more of its runs."""
        with self._lock:
            self._ended.add(work)
            pids = [pid for pid, folder in self._live.items() if folder == work]
        for pid in pids:
            self._kill(pid)

    def stop_all(self) -> None:
        """Kills every live process of the check, and refuses new ones."""
        with self._lock:
            self.stopping = True
            pids = list(self._live)
        for pid in pids:
            self._kill(pid)


def launcher_for(timeout: str, memory: str, unconfined: bool, windows: bool,
                 hidden: Sequence[str], home: Optional[str]) -> Launcher:
    """The launcher the options ask for; ValueError for an option out of its
    bounds, Unavailable where no sandbox can be made. A .exe's Wine is not
    confined, and a line says so."""
    limits = Limits(option_seconds(timeout), option_megabytes(memory))
    launcher = Launcher(limits, not unconfined and not windows, hidden, home)
    if windows:
        print("transform-check: " + UNCONFINED % (limits.file_mb, limits.processes), flush=True)
    else:
        launcher.check_available()
    return launcher


def waited(pid: int, timeout: Optional[float]) -> tuple[Optional[int], int, float]:
    """Waits for PID up to TIMEOUT seconds: its exit code (None when still
    running), and the peak resident set, in KiB, and the processor seconds
    of it and of everything it waited for."""
    if timeout is not None:
        deadline = time.monotonic() + timeout
        try:
            fd = os.pidfd_open(pid)
        except OSError:  # a kernel before 5.3: looked at every 10 ms
            while time.monotonic() < deadline:
                done, status, usage = os.wait4(pid, os.WNOHANG)
                if done:
                    return (os.waitstatus_to_exitcode(status), usage.ru_maxrss,
                            usage.ru_utime + usage.ru_stime)
                time.sleep(0.01)
            return None, 0, 0.0
        try:
            while not select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
                if time.monotonic() >= deadline:
                    return None, 0, 0.0
        finally:
            os.close(fd)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def timed(path: str) -> float:
    """The processor seconds the shell of TIMED wrote to PATH for what it
    waited for, then PATH removed; 0 when it wrote none (a run killed)."""
    try:
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
        os.unlink(path)
    except OSError:
        return 0.0
    m = TIMES.match(lines[1].strip()) if len(lines) > 1 else None
    if not m:
        return 0.0
    return (int(m.group(1)) * 60 + float(m.group(2))) + (int(m.group(3)) * 60 + float(m.group(4)))


def drained(stream: object, head: bytearray, tail: bytearray, most: int = KEEP) -> None:
    """Reads STREAM (a pipe's file) to its end, keeping its first and last
    MOST bytes: the process never waits for the pipe, and the checker never
    holds more than that."""
    fd = stream.fileno()  # type: ignore[attr-defined]
    while True:
        chunk = os.read(fd, 65536)
        if not chunk:
            return
        if len(head) < most:
            head += chunk[:most - len(head)]
        tail += chunk
        if len(tail) > most:
            del tail[:len(tail) - most]


def guarded(launcher: Launcher, check: Callable[[], int]) -> int:
    """CHECK() with SIGINT, SIGTERM and SIGHUP killing every process the
    launcher started before the checker exits with 130."""
    def stop(signum: int, frame: Optional[FrameType]) -> None:
        launcher.stop_all()
        raise Interrupted(signal.Signals(signum).name)

    stopping = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
    previous = {s: signal.signal(s, stop) for s in stopping}
    try:
        return check()
    except (KeyboardInterrupt, Interrupted):
        launcher.stop_all()
        print("\ntransform-check: interrupted; the students' programs are ended", file=sys.stderr,
              flush=True)
        return 130
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)


"""Running a program built for Windows under Wine, on an X server the
checker starts for it, in a Wine prefix of the checker's own, and taking
screenshots of its client area on Wine's real clock."""

from __future__ import annotations

import ctypes
import fcntl
import os
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from collections.abc import Callable, Mapping
from types import FrameType
from typing import IO, Optional

from .failure import Failure
from .sandbox import Limits, tasks_of
from .xwd import read_xwd

WINE_TOOLS = [  # the command, the Debian packages that give it
    ("wine", "wine wine32:i386"),
    ("wineboot", "wine"),
    ("wineserver", "wine"),
    ("Xvfb", "xvfb"),
    ("xdotool", "xdotool"),
    ("xwd", "x11-apps"),
]
WINDOW_LIMIT = 60  # seconds for the window to show; Wine's first start is slow
SHOT_INTERVAL = 0.5  # seconds between screenshots
SETTLE_LIMIT = 2.0  # seconds a pair of agreeing screenshots may take

Screenshot = tuple[int, int, bytes]  # width, height, RGB bytes
Progress = Callable[..., None]


class Interrupted(Exception):
    """SIGTERM or SIGHUP, turned into an exception so that the session's
    clean-up runs as it does for Ctrl-C."""


class TerminalProgress:
    """Progress lines: on a terminal the screenshots' count is one line
    rewritten; in a log only the lines that start a piece of work."""

    def __init__(self, tty: bool) -> None:
        self.tty = tty

    def __call__(self, text: str, partial: bool = False) -> None:
        if self.tty:
            print("\r\033[K" + text, end="" if partial else "\n", flush=True)
        elif not partial:
            print(text, flush=True)

    def clear(self) -> None:
        """Clears a line left rewritten."""
        if self.tty:
            print("\r\033[K", end="")


def guarded(check: Callable[[], int]) -> int:
    """CHECK() with SIGTERM and SIGHUP raising Interrupted as Ctrl-C raises
    KeyboardInterrupt, so that Wine and its X server are ended either way:
    130 when interrupted."""
    def interrupted(signum: int, frame: Optional[FrameType]) -> None:
        raise Interrupted(signal.Signals(signum).name)

    previous = {s: signal.signal(s, interrupted) for s in (signal.SIGTERM, signal.SIGHUP)}
    try:
        return check()
    except (KeyboardInterrupt, Interrupted):
        print("\ntransform-check: interrupted; Wine and its X server are ended", file=sys.stderr)
        return 130
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)


def windows_program_problem(path: str) -> Optional[str]:
    """None for a PE image; otherwise why the file is not a Windows program."""
    with open(path, "rb") as f:
        head = f.read(64)
        if len(head) < 64 or head[:2] != b"MZ":
            return "not a Windows program (no MZ header)"
        f.seek(struct.unpack_from("<I", head, 0x3C)[0])
        pe = f.read(6)
    if len(pe) < 6 or pe[:4] != b"PE\0\0":
        return "not a Windows program (no PE header)"
    machine = struct.unpack_from("<H", pe, 4)[0]
    if machine not in (0x014C, 0x8664):
        return "a Windows program for another processor (machine 0x%04x), not x86" % machine
    return None


def missing_wine_tool() -> Optional[str]:
    """The line that names the first tool missing for running a .exe, or None."""
    for command, packages in WINE_TOOLS:
        if not shutil.which(command):
            return ("checking a .exe needs %s, which is not installed (Debian: apt install %s)"
                    % (command, packages))
    # Debian's wine runs 32-bit programs only with wine32's loader beside it.
    if os.path.isdir("/usr/lib/wine") and not os.path.exists("/usr/lib/wine/wine"):
        return ("checking a .exe needs Wine's 32-bit loader, which is not installed "
                "(Debian: apt install wine32:i386)")
    return None


def wine_environment(environ: Mapping[str, str], prefix: str,
                     display: Optional[str]) -> dict[str, str]:
    """The checker's environment for Wine in PREFIX on DISPLAY, without the
    layer's settings or the user's Wine and display."""
    env = {k: v for k, v in environ.items()
           if not k.startswith(("PLATFORM_", "WINE", "DISPLAY", "WAYLAND_DISPLAY"))}
    env.update(WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all")
    if display:
        env["DISPLAY"] = display
    return env


def stop_wineserver(environ: Mapping[str, str], prefix: str) -> None:
    """Ends every Wine process of the prefix, the server last."""
    env = wine_environment(environ, prefix, None)
    for command in (["wineserver", "-k"], ["wineserver", "-w"]):
        try:
            subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            pass


def wine_prefix_template(environ: Mapping[str, str], progress: Progress) -> str:
    """The prefix each run copies: TRANSFORM_CHECK_WINE_PREFIX, or the
    checker's own in the user's cache, made there the first time."""
    given = environ.get("TRANSFORM_CHECK_WINE_PREFIX")
    if given:
        if not os.path.isfile(os.path.join(given, "system.reg")):
            raise Failure("TRANSFORM_CHECK_WINE_PREFIX=%s is not a Wine prefix" % given)
        return given
    cache = os.path.join(environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                         "transform-check")
    template = os.path.join(cache, "wine-prefix")
    os.makedirs(cache, exist_ok=True)
    # Two checkers started together must not both make it.
    with open(os.path.join(cache, "wine-prefix.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(os.path.join(template, "system.reg")):
            return template
        progress("making the checker's Wine prefix in %s (once; Wine takes some 15 s)" % template)
        making = tempfile.mkdtemp(prefix="wine-prefix-", dir=cache)
        try:
            env = wine_environment(environ, making, None)
            subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            # The registry reaches the disk when the prefix's server ends.
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
            if not os.path.isfile(os.path.join(making, "system.reg")):
                raise Failure("Wine did not make a prefix in " + making)
            shutil.rmtree(template, ignore_errors=True)
            os.rename(making, template)
        except subprocess.TimeoutExpired:
            raise Failure("Wine did not make its prefix within 300 s")
        finally:
            if os.path.isdir(making):
                stop_wineserver(environ, making)
                shutil.rmtree(making, ignore_errors=True)
    return template


def copy_prefix(environ: Mapping[str, str], template: str) -> tuple[str, IO[str]]:
    """A copy of the prefix for one run, beside it so that its files can be
    hard links (Wine never writes into them; the registry files it rewrites
    are real copies). Returns the folder that holds it and the open lock
    file that marks it as in use until it is closed."""
    parent = os.path.dirname(os.path.abspath(template))
    # A copy whose lock nobody holds is left from a checker killed outright.
    for name in os.listdir(parent):
        stale = os.path.join(parent, name)
        if name.startswith("transform-check-run-") and os.path.isdir(stale):
            try:
                with open(os.path.join(stale, "lock"), "a") as held:
                    fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    stop_wineserver(environ, os.path.join(stale, "prefix"))
                    shutil.rmtree(stale, ignore_errors=True)
            except OSError:
                pass
    try:
        holder = tempfile.mkdtemp(prefix="transform-check-run-", dir=parent)
    except OSError:
        holder = tempfile.mkdtemp(prefix="transform-check-run-")
    lock = open(os.path.join(holder, "lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)

    def link(source: str, target: str) -> None:
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)

    copy = os.path.join(holder, "prefix")
    try:
        shutil.copytree(template, copy, symlinks=True, copy_function=link)
        for name in os.listdir(template):
            if name.endswith(".reg"):
                os.remove(os.path.join(copy, name))
                shutil.copy2(os.path.join(template, name), os.path.join(copy, name))
    except BaseException:
        shutil.rmtree(holder, ignore_errors=True)
        lock.close()
        raise
    return holder, lock


def own_session() -> None:
    """Runs in each long-lived child before it starts: a session of its own,
    so that Ctrl-C at the terminal reaches only the checker, which then ends
    everything in order; and on Linux SIGKILL when the checker dies, so that
    even a checker killed outright leaves no X server or program running."""
    os.setsid()
    _parent_death()


def limited(limits: Limits) -> Callable[[], None]:
    """own_session for the program under Wine, with the limits Wine allows:
    files of FILE_MB, no core file, and processes. Its address space stays
    unbounded (Wine reserves the 32-bit program's whole address space at its
    start), and so does its CPU time (Wine's server lives on between
    programs); the run's time is the session's own."""
    processes = tasks_of(os.getuid()) + limits.processes
    size = limits.file_mb * 1024 * 1024

    def start() -> None:
        os.setsid()
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        resource.setrlimit(resource.RLIMIT_NPROC, (processes, processes))
        _parent_death()
    return start


def _parent_death() -> None:
    """SIGKILL for this process when the checker dies."""
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class WineSession:
    """Xvfb on a free display and the program under Wine in a copy of the
    checker's prefix. Leaving the block, however it is left, ends the
    program, every Wine process of the copy and the X server, and removes
    the copy; the signals that would interrupt that wait until it is done."""

    def __init__(self, exe: str, template: str, work: str, environ: Mapping[str, str],
                 limits: Limits = Limits()) -> None:
        self.exe, self.template, self.work = os.path.abspath(exe), template, work
        self.limits = limits
        self.environ = environ
        self.holder: Optional[str] = None
        self.lock: Optional[IO[str]] = None
        self.prefix: Optional[str] = None
        self.xvfb: Optional[subprocess.Popen[bytes]] = None
        self.program: Optional[subprocess.Popen[bytes]] = None
        self.env: dict[str, str] = {}
        self.started = 0.0

    def __enter__(self) -> WineSession:
        try:
            self.holder, self.lock = copy_prefix(self.environ, self.template)
            self.prefix = os.path.join(self.holder, "prefix")
            self.display = self._start_xvfb()
            self.env = wine_environment(self.environ, self.prefix, self.display)
            self.log = os.path.join(self.work, "wine.log")
            with open(self.log, "wb") as log:
                self.program = subprocess.Popen(
                    ["wine", self.exe], env=self.env, cwd=self.work, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, preexec_fn=limited(self.limits))
            self.started = time.monotonic()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_xvfb(self) -> str:
        read, write = os.pipe()
        try:
            with open(os.path.join(self.work, "xvfb.log"), "wb") as log:
                # -displayfd: Xvfb takes the first free display and writes its
                # number once it accepts connections.
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                     "1920x1200x24", "-noreset"], pass_fds=[write], stdin=subprocess.DEVNULL,
                    stdout=log, stderr=log, preexec_fn=own_session)
        finally:
            os.close(write)
        number, deadline = b"", time.monotonic() + 30
        try:
            while select.select([read], [], [], max(0.0, deadline - time.monotonic()))[0]:
                c = os.read(read, 1)
                if not c or c == b"\n":
                    break
                number += c
        finally:
            os.close(read)
        if not number:
            raise Failure("Xvfb did not start (its messages: %s)"
                          % os.path.join(self.work, "xvfb.log"))
        return ":" + number.decode()

    def __exit__(self, *exc: object) -> bool:
        stopping = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
        signal.pthread_sigmask(signal.SIG_BLOCK, stopping)
        try:
            if self.program and self.program.poll() is None:
                try:
                    os.killpg(self.program.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.program.wait()
            if self.prefix:
                stop_wineserver(self.environ, self.prefix)
            if self.xvfb:
                self.xvfb.kill()
                self.xvfb.wait()
            if self.holder:
                shutil.rmtree(self.holder, ignore_errors=True)
            if self.lock:
                self.lock.close()
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, stopping)
        return False

    def ended(self) -> None:
        """Failure when the program has ended: the exercises run until closed."""
        assert self.program
        code = self.program.poll()
        if code is None:
            return
        with open(self.log, errors="replace") as f:
            said = [line.strip() for line in f if line.strip()]
        raise Failure("the program ended with exit code %d after %.1f s under Wine%s" % (
            code, time.monotonic() - self.started, (": " + said[-1]) if said else ""))

    def tool(self, *argv: str) -> subprocess.CompletedProcess[bytes]:
        """An X tool run on the session's display, given 15 s."""
        try:
            return subprocess.run(list(argv), env=self.env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=15)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(argv, 124, b"", b"")

    def window(self) -> str:
        """The program's largest visible window, waiting for it to show."""
        assert self.program
        deadline = time.monotonic() + WINDOW_LIMIT
        while True:
            self.ended()
            found = self.tool("xdotool", "search", "--onlyvisible", "--pid",
                              str(self.program.pid)).stdout.split()
            sizes = []
            for window in found:
                shape = dict(re.findall(r"(\w+)=(\d+)", self.tool(
                    "xdotool", "getwindowgeometry", "--shell", window.decode()).stdout.decode()))
                sizes.append((int(shape.get("WIDTH", 0)) * int(shape.get("HEIGHT", 0)),
                              window.decode()))
            if sizes:
                return max(sizes)[1]
            if time.monotonic() > deadline:
                raise Failure("no window appeared within %d s under Wine" % WINDOW_LIMIT)
            time.sleep(0.1)

    def screenshot(self, window: str) -> Optional[Screenshot]:
        """(width, height, RGB bytes) of the window, or None when xwd fails
        (the window going, say). The X window Wine makes for a top-level
        window is its client area."""
        dump = self.tool("xwd", "-silent", "-id", window)
        return read_xwd(dump.stdout) if dump.returncode == 0 else None


def stable_screenshots(session: WineSession, window: str, seconds: float,
                       progress: Progress) -> tuple[list[tuple[float, Screenshot]], int]:
    """Screenshots over SECONDS, each one two shots in a row agreed on: a shot
    taken while a paint is under way differs from the next, and is not
    counted. Returns [(seconds since the start, picture)] and the count of
    shots left out."""
    shots, unsettled = [], 0
    end = time.monotonic() + seconds
    due = time.monotonic() + SHOT_INTERVAL  # the first paint has time to finish
    while due < end:
        time.sleep(max(0.0, due - time.monotonic()))
        due += SHOT_INTERVAL
        session.ended()
        first = session.screenshot(window)
        settle = time.monotonic() + SETTLE_LIMIT
        while first and time.monotonic() < settle:
            second = session.screenshot(window)
            if second == first:
                shots.append((time.monotonic() - session.started, first))
                break
            unsettled += 1
            first = second
        progress("%d screenshots, %.0f of %s s" % (
            len(shots), seconds - max(0.0, end - time.monotonic()), seconds), partial=True)
    if not shots:
        raise Failure("no two screenshots in a row agreed over %s s: the window never kept "
                      "one picture for %.1f s" % (seconds, SETTLE_LIMIT))
    return shots, unsettled

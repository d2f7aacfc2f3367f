"""Checks a student's program for one of the exercises against the reference.

    transform-check [options] EXERCISE SOURCE...

Builds the sources on the layer with the exercises' float rules, runs the
student's program and the reference headless on the virtual clock at two
client sizes, and compares their pictures at the same moments (each of
the reference's ticks, a resize, an uncovering); frames that differ are
judged under the drawing tolerance. The verdict is exact, equivalent or
differs, with where and why, the first differing drawing call, a report
folder with the frames and their difference, and an HTML page. Sources in
more than one folder are checked one folder at a time and summed up in a
table.

    transform-check [options] EXERCISE PROGRAM.exe...

A program built for Windows is run under Wine instead and its client area's
screenshots looked up among the reference's frames (--seconds N of them).

The student's compiler and program run in a sandbox (Debian's bubblewrap):
the system read-only, an empty home and /tmp, the check's work folder the
only writable place, no network, and every process they start ended with
the run; each run within --timeout seconds (and as much CPU time), each
process within --memory MB, 64 processes, files of 256 MB, no core file. A
limit reached fails the program with its reason. Where no sandbox can be
made the check stops with one line that says what helps; --no-sandbox runs
the students' code unconfined, as you, under the same limits. A .exe's
Wine runs unconfined, under the limits Wine allows.

Exit codes: 0 exact or equivalent, 1 differs or fails (crashed, hung),
2 cannot be judged (does not build, a call the layer lacks; in a batch:
the worst of them). A .exe: 0 when every
screenshot equals a reference frame (the clover: differs only at its
outline), 1 when one does not, 2 when it cannot be run under Wine.
"""

from __future__ import annotations

import argparse
import os
import sys
from collections.abc import Iterable, Sequence
from typing import Optional

from . import exercises
from .batch import Options, drive
from .course import CourseError, load
from .driver import Context, Job
from .exe import ExeRoute
from .report import NotAReportFolder, claim_report
from .run import Runs
from . import sandbox
from .sources import SourcesRoute, grouped
from .wine import TerminalProgress, guarded

# The most ticks a check compares: the script of a program whose timers tick
# up to 100 times a reference tick, a fingerprint at each, still fits in the
# 128 KiB an environment string may hold.
MOST_TICKS = 5000


def ticks_given(text: Optional[str]) -> Optional[int]:
    """--ticks as a count, None when not given; ValueError with the line
    that says why when it is not a whole number from 1 to MOST_TICKS."""
    if text is None:
        return None
    digits = text.strip()
    if not (digits.isascii() and digits.isdigit() and len(digits) <= len(str(MOST_TICKS))
            and 1 <= int(digits) <= MOST_TICKS):
        raise ValueError("--ticks %r: give a whole number from 1 to %d" % (text[:40], MOST_TICKS))
    return int(digits)


# The most programs a batch checks at once.
MOST_JOBS = 256


def jobs_given(text: Optional[str]) -> int:
    """--jobs as a count, the machine's processors when not given; ValueError
    with the line that says why when it is not a whole number from 1 to
    MOST_JOBS."""
    if text is None:
        return len(os.sched_getaffinity(0))
    digits = text.strip()
    if not (digits.isascii() and digits.isdigit() and len(digits) <= 4
            and 1 <= int(digits) <= MOST_JOBS):
        raise ValueError("--jobs %r: give a whole number from 1 to %d" % (text[:40], MOST_JOBS))
    return int(digits)


def output_given(option: str, path: Optional[str]) -> None:
    """ValueError with the line that says why a results file cannot be
    written where PATH says, before any program is checked."""
    if path is None:
        return
    folder = os.path.dirname(os.path.abspath(path))
    if os.path.isdir(path):
        raise ValueError("%s %s: a folder; give a file" % (option, path))
    if not os.path.isdir(folder):
        raise ValueError("%s %s: no folder %s" % (option, path, folder))
    if not os.access(folder, os.W_OK):
        raise ValueError("%s %s: the folder cannot be written" % (option, path))


def checker_home() -> str:
    """The folder the checker is in: the installed single file's (beside the
    reference programs), or tools/check in the source tree."""
    home = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.dirname(home) if os.path.isfile(home) else home


def reference_program(folder: str, exercise: str) -> str:
    """The reference program of EXERCISE in FOLDER; exits when it is not there."""
    path = os.path.join(folder, exercise)
    if not os.access(path, os.X_OK):
        raise SystemExit("transform-check: the reference %s is not at %s" % (exercise, path))
    return path


def parser(names: Iterable[str]) -> argparse.ArgumentParser:
    """The command line, the exercises' names its first argument's choices."""
    p = argparse.ArgumentParser(prog="transform-check", description=__doc__.split("\n")[0])
    p.add_argument("exercise", choices=sorted(names))
    p.add_argument("sources", nargs="+", metavar="SOURCE")
    p.add_argument("--ticks", help="ticks to compare, 1 to %d (400 for a grid; for a .exe, the "
                   "reference's ticks, by default the screenshots' time and half as much again)"
                   % MOST_TICKS)
    p.add_argument("--report", help="the report folder: a new or empty one, or one the "
                   "checker made, whose files it replaces (default: check-report, or "
                   "check-report-2 onwards while another check writes that)")
    p.add_argument("--keep", action="store_true", help="keep the frames and traces")
    p.add_argument("--seconds", type=float, default=3,
                   help="how long a .exe is screenshot under Wine (default: 3)")
    # The sandbox and the limits of the students' code (sandbox.py).
    p.add_argument("--timeout", metavar="SECONDS", default=str(sandbox.DEFAULT_TIMEOUT),
                   help="the time each run and each build step may take, and with a second "
                   "more the CPU time of each of its processes (default: %d)"
                   % sandbox.DEFAULT_TIMEOUT)
    p.add_argument("--memory", metavar="MB", default=str(sandbox.DEFAULT_MEMORY_MB),
                   help="the address space each process of the student's may map "
                   "(default: %d)" % sandbox.DEFAULT_MEMORY_MB)
    p.add_argument("--no-sandbox", action="store_true",
                   help="run the student's compiler and program unconfined, as you, with "
                   "your files and network (the limits still hold); for a machine without "
                   "bubblewrap or user namespaces")
    p.add_argument("--jobs", "-j", help="programs checked at once, 1 to %d (default: the "
                   "processors this process may use; a batch of .exe files, 1)" % MOST_JOBS)
    p.add_argument("--course", metavar="FILE", help="the course's points: a TOML file, "
                   "[points] and [points.EXERCISE] (default: 10 points, docs/checker.md)")
    p.add_argument("--json", metavar="FILE", help="write a record a program to FILE")
    p.add_argument("--csv", metavar="FILE", help="write a row a program to FILE")
    p.add_argument("--gradescope", metavar="FILE",
                   help="write the results to FILE as Gradescope's results.json")
    p.epilog = ("The student's compiler and program run in a sandbox (bubblewrap): the "
                "system read-only, an empty home and /tmp, the work folder the only writable "
                "place, no network, every process they start ended with the run; each process "
                "within --memory, 64 processes more than its user has, files of %d MB, no core "
                "file. A limit reached fails the program and is named. Without bwrap or user "
                "namespaces the check stops with one line (exit code 2) unless --no-sandbox is "
                "given. A .exe runs under Wine unconfined, and is told so."
                % sandbox.FILE_MB)
    return p


def exe_jobs(exes: Sequence[str]) -> list[Job]:
    """The .exe files as one program each, named by their file."""
    jobs = []
    for exe in exes:
        name = os.path.basename(exe)
        jobs.append(Job(name, os.path.splitext(name)[0], [exe]))
    return jobs


def main(argv: Sequence[str]) -> int:
    """The checker's command: the exit code of the check or the batch."""
    table = exercises.load()
    args = parser(table).parse_args(argv)
    try:
        ticks = ticks_given(args.ticks)
        jobs = jobs_given(args.jobs)
        for option in ("json", "csv", "gradescope"):
            output_given("--" + option, getattr(args, option))
    except ValueError as error:
        print("transform-check: %s" % error, file=sys.stderr)
        return 2
    try:
        course = load(args.course, table)
    except CourseError as error:
        print("transform-check: --course %s: %s" % (args.course, error), file=sys.stderr)
        return 2
    options = Options(jobs, course, args.json, args.csv, args.gradescope)
    environ = dict(os.environ)
    home = checker_home()
    programs = environ.get("TRANSFORM_CHECK_PROGRAMS") or home
    reference = reference_program(programs, args.exercise)
    windows = False
    for source in args.sources:
        if not os.path.isfile(source):
            print("transform-check: %s: no such file" % source, file=sys.stderr)
            return 2
        if source.lower().endswith(".exe"):
            windows = True
            break
    if windows and not all(s.lower().endswith(".exe") for s in args.sources):
        print("transform-check: give either sources or .exe files, not both in one batch",
              file=sys.stderr)
        return 2
    # The sandbox and the limits of the students' code (sandbox.py).
    try:
        launcher = sandbox.launcher_for(args.timeout, args.memory, args.no_sandbox, windows,
                                        [os.path.join(programs, name) for name in table],
                                        environ.get("HOME"))
    except (ValueError, sandbox.Unavailable) as error:
        print("transform-check: %s" % error, file=sys.stderr)
        return 2
    try:
        report = claim_report(args.report, lambda line: print("transform-check: " + line,
                                                              flush=True))
    except NotAReportFolder as error:
        print("transform-check: %s" % error, file=sys.stderr)
        return 2
    with report, Runs(environ, launcher=launcher) as runs:
        ctx = Context(table[args.exercise], reference, ticks, args.seconds, report.path,
                      args.keep, home, environ, runs)
        if windows:
            route = ExeRoute(TerminalProgress(sys.stdout.isatty()))
            return guarded(lambda: drive(ctx, route, exe_jobs(args.sources), options))
        return sandbox.guarded(launcher, lambda: drive(ctx, SourcesRoute(),
                                                       grouped(args.sources), options))


def run() -> None:
    """The entry point of `python3 -m transform_check` and of the single file."""
    sys.exit(main(sys.argv[1:]))

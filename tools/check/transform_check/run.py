"""Running the student's program and the reference headless on the virtual clock.

Every headless run goes through Runs.run, which owns the environment, the
time limit and the verdict on how a run ended. The runs go on side by
side, each a process of its own: the reference's while the student's
sources build, both sizes at once, and the two runs again to a differing
frame. Each program's fingerprints are run once, so that a batch runs the
reference's once for all its programs.
"""

from __future__ import annotations

import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile
from collections.abc import Callable, Mapping, Sequence
from typing import Optional, TypeVar

from .exercises import Exercise, Size
from .failure import Failure
from .traces import Call, trace_frames

RUN_TIMEOUT = 300  # seconds a run may take
WORKERS = 4  # runs side by side: two sizes, each the student's and the reference's

T = TypeVar("T")


def steps_for(exercise: Exercise, size: Size, ticks: int) -> list[str]:
    """The script's steps: the grids tick by tick; the clover also resized
    and exposed halfway, since it turns on every paint."""
    if not exercise.per_paint:
        return ["ticks 1"] * ticks
    third = max(1, ticks // 3)
    other = (size[0] - 40, size[1] - 30)
    return (["ticks 1"] * third + ["resize %d %d" % other] + ["ticks 1"] * third + ["expose"]
            + ["ticks 1"] * (ticks - 2 * third))


def merged(script: Sequence[str]) -> list[str]:
    """Runs of `ticks N` as one step, so that a long prefix costs one step."""
    out: list[str] = []
    for step in script:
        m = re.fullmatch(r"ticks (\d+)", step)
        if m and out and re.fullmatch(r"ticks \d+", out[-1]):
            out[-1] = "ticks %d" % (int(out[-1].split()[1]) + int(m.group(1)))
        else:
            out.append(step)
    return out


class Runs:
    """The runs of one check or batch: the pool they go on in, the fingerprint
    runs already started, and the reference's folder. Made in main and
    closed at its end, which waits for the runs and removes the folder."""

    def __init__(self, environ: Mapping[str, str], workers: int = WORKERS) -> None:
        self.environ = {k: v for k, v in environ.items() if not k.startswith("PLATFORM_")}
        self._pool = concurrent.futures.ThreadPoolExecutor(max_workers=workers)
        self._fingerprints: dict[tuple[str, Size, tuple[str, ...]],
                                 concurrent.futures.Future[list[str]]] = {}
        self._reference_folder: Optional[str] = None

    def __enter__(self) -> Runs:
        return self

    def __exit__(self, *exc: object) -> None:
        self._pool.shutdown(wait=True)
        if self._reference_folder:
            shutil.rmtree(self._reference_folder, ignore_errors=True)

    def submit(self, work: Callable[..., T], *args: object) -> concurrent.futures.Future[T]:
        """WORK(*ARGS) on the pool, beside the other runs."""
        return self._pool.submit(work, *args)

    def run(self, program: str, size: Size, script: str, capture: Optional[str] = None,
            trace: Optional[str] = None, fingerprint: Optional[str] = None,
            label: str = "program") -> subprocess.CompletedProcess[str]:
        """PROGRAM run headless at SIZE on SCRIPT; Failure when it does not end
        within RUN_TIMEOUT or ends with an exit code other than 0."""
        env = dict(self.environ)
        env.update(PLATFORM_BACKEND="headless", PLATFORM_CLIENT="%dx%d" % size,
                   PLATFORM_SCRIPT=script)
        if capture:
            env["PLATFORM_CAPTURE"] = capture
        if trace:
            env["PLATFORM_TRACE"] = trace
        if fingerprint:
            env["PLATFORM_FINGERPRINT"] = fingerprint
        try:
            result = subprocess.run([program], env=env, capture_output=True, text=True,
                                    errors="replace", timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the %s did not finish within %d s (a loop that never waits or sleeps?)"
                          % (label, RUN_TIMEOUT))
        if result.returncode != 0:
            raise Failure("the %s ended with exit code %d%s" % (
                label, result.returncode,
                (": " + result.stderr.strip().splitlines()[-1]) if result.stderr.strip() else ""))
        return result

    def fingerprints_of(self, program: str, exercise: Exercise, size: Size, steps: Sequence[str],
                        path: str, label: str) -> list[str]:
        """The frames to compare, in order, as their fingerprints (a line of the
        size and a hash of the pixels each): for the grids the picture after
        every step, for the clover every paint. Equal lines, equal pictures; no
        PNG is written."""
        if exercise.per_paint:
            self.run(program, size, "; ".join(steps), fingerprint=path, label=label)
        else:
            script = ["fingerprint " + path]
            for step in steps:
                script += [step, "fingerprint " + path]
            self.run(program, size, "; ".join(script), label=label)
        with open(path) as f:
            return f.read().splitlines()

    def fingerprints_ahead(self, program: str, exercise: Exercise, ticks: int, folder: str,
                           label: str) -> None:
        """Starts the fingerprint runs of PROGRAM at each of the exercise's sizes
        that it has not had yet, their files in FOLDER."""
        for size in exercise.sizes:
            steps = steps_for(exercise, size, ticks)
            key = (program, size, tuple(steps))
            if key not in self._fingerprints:
                path = os.path.join(folder, "%s-%dx%d.fingerprints" % (
                    os.path.basename(program), size[0], size[1]))
                self._fingerprints[key] = self.submit(self.fingerprints_of, program, exercise,
                                                      size, steps, path, label)

    def fingerprints(self, program: str, size: Size, steps: Sequence[str]) -> list[str]:
        """The fingerprints of a run fingerprints_ahead started, once it is done."""
        return self._fingerprints[(program, size, tuple(steps))].result()

    def reference_ahead(self, reference: str, exercise: Exercise, ticks: int) -> None:
        """The reference's runs, started before the student's sources build, in
        a folder of their own that outlives each program's of a batch."""
        if not self._reference_folder:
            self._reference_folder = tempfile.mkdtemp(prefix="transform-check-reference-")
        self.fingerprints_ahead(reference, exercise, ticks, self._reference_folder, "reference")

    def traced_frame(self, program: str, exercise: Exercise, size: Size, steps: Sequence[str],
                     index: int, folder: str, label: str) -> tuple[str, list[Call]]:
        """Frame INDEX (0 the first) of a run, run again as far as that frame:
        (its PNG file, its drawing calls)."""
        os.makedirs(folder)
        path = os.path.join(folder, "trace.txt")
        picture = os.path.join(folder, "frame.png")
        if exercise.per_paint:
            # Which step gives paint INDEX is not known. A program that paints
            # once a step has painted it by step INDEX, and the virtual clock
            # makes the first paints of a shorter script those of the whole; one
            # that paints less often is captured over the whole script.
            wanted = os.path.join(folder, "frame-%06d.png" % (index + 1))
            for prefix in (steps[:index], steps):
                self.run(program, size, "; ".join(prefix), capture=folder, trace=path,
                         label=label)
                if os.path.exists(wanted):
                    break
            frames = trace_frames(path)
            shutil.move(wanted, picture)
            return picture, frames[index] if index < len(frames) else []
        if index == 0:
            self.run(program, size, "capture %s; close" % picture, trace=path, label=label)
            frames = [f for f in trace_frames(path) if f]
            return picture, frames[0] if frames else []
        script = list(steps[:index - 1]) + ["trace " + path, steps[index - 1],
                                            "capture " + picture, "close"]
        self.run(program, size, "; ".join(merged(script)), label=label)
        frames = [f for f in trace_frames(path) if f]
        return picture, frames[-1] if frames else []

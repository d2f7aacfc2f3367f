"""A student's sources built on the layer's SDK with the exercises' float rules.

The compiler and the linker run in the student's sandbox (sandbox.py),
since the sources steer them (`#include "/some/file"` reads a file into a
message): they see the system and the SDK's folders, read-only, and of the
sources' folders only the sources and the headers beside them, copies
bound where they are (so that messages name them as given, and the user
who builds as root's stand-in may read them); they write only the work folder;
their standard input is empty, and the limits of a run bound them
(`#include "/dev/zero"` ends at --memory)."""

from __future__ import annotations

import os
import re
import shutil
import signal
import subprocess
from collections.abc import Mapping, Sequence
from typing import NamedTuple, Optional

from .failure import FAILED, Failure
from .run import full
from .sandbox import SYSTEM, Bound, Launcher, Limits, inside, limit_note

C_FLAGS = ["-std=gnu11", "-O2"]
CXX_FLAGS = ["-std=gnu++20", "-O2"]
PKG = "transform-exercises-sdk"
# Where an installed checker's prefix keeps the SDK's pkg-config file, from
# the folder the checker is installed in.
LIBDIRS = ("lib", "lib64", os.path.join("lib", "x86_64-linux-gnu"))


def sdk_flags(home: str, environ: Mapping[str, str]) -> list[str]:
    """The SDK's compiler and linker flags from pkg-config, the installed
    prefix's own pkg-config file first when the checker is installed."""
    env = dict(environ)
    for libdir in LIBDIRS:
        installed = os.path.join(home, "..", libdir, "pkgconfig")
        if os.path.isfile(os.path.join(installed, PKG + ".pc")):
            env["PKG_CONFIG_PATH"] = installed + os.pathsep + env.get("PKG_CONFIG_PATH", "")
    try:
        out = subprocess.run(["pkg-config", "--cflags", "--libs", PKG], check=True,
                             capture_output=True, text=True, env=env).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise Failure("pkg-config does not find %s: %s" % (PKG, getattr(error, "stderr", error)))
    return out.split()


def lacking_calls(messages: str) -> list[str]:
    """The names (calls, constants, types) the compiler or linker found no
    declaration or definition of, each once: what a program needs of the
    layer and it lacks."""
    names = re.findall(r"undefined reference to [`']([A-Za-z_][A-Za-z0-9_]*)'", messages)
    names += re.findall(r"undefined symbol: ([A-Za-z_][A-Za-z0-9_]*)", messages)  # lld
    names += re.findall(r"implicit declaration of function [‘'`]([A-Z][A-Za-z0-9_]*)[’']",
                        messages)
    names += re.findall(r"[‘'`]([A-Z][A-Za-z0-9_]*)[’'] was not declared in this scope",
                        messages)
    names += re.findall(r"use of undeclared identifier '([A-Z][A-Za-z0-9_]*)'", messages)
    # C: gcc's undeclared names (a constant, or a call once implicit
    # declarations are errors), clang 15's undeclared calls, and the types
    # either C compiler (or g++ outside a function) does not know.
    names += re.findall(r"[‘'`]([A-Z][A-Za-z0-9_]*)[’'] undeclared", messages)
    names += re.findall(r"call to undeclared function '([A-Z][A-Za-z0-9_]*)'", messages)
    names += re.findall(r"unknown type name [‘'`]([A-Z][A-Za-z0-9_]*)[’']", messages)
    names += re.findall(r"[‘'`]([A-Z][A-Za-z0-9_]*)[’'] does not name a type", messages)
    seen: list[str] = []
    for name in names:
        if name not in seen and name != "WinMain":
            seen.append(name)
    return seen


# What the compiler keeps of the checker's environment.
COMPILER_ENVIRONMENT = ("PATH", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE")


class Step(NamedTuple):
    """A compiler's or linker's run: its exit code and its messages."""

    returncode: int
    stderr: str


class Compiler(NamedTuple):
    """Where and how the compiler runs: the launcher, the folders it reads
    and writes, its environment."""

    launcher: Launcher
    work: str
    readable: list[Bound]
    env: dict[str, str]


def compile_step(compiler: Compiler, command: list[str]) -> Step:
    """One run of the compiler or linker in the sandbox. A compiler that is
    not there is the checker's machine's gap, never the student's, so it
    cannot be judged; one that reaches a limit fails the sources."""
    if not shutil.which(command[0], path=compiler.env.get("PATH")):
        raise Failure("cannot run the compiler %s: not found (set CC or CXX, or install "
                      "Debian's gcc and g++)" % command[0])
    launcher = compiler.launcher
    try:
        finished = launcher.run(command, os.getcwd(), compiler.env, student=True,
                                writable=[compiler.work], readable=compiler.readable)
    except OSError as error:
        raise Failure("cannot run the compiler %s: %s" % (command[0],
                                                          error.strerror or error)) from None
    messages = finished.head.decode(errors="replace")
    limits = launcher.limits
    if finished.returncode is None or finished.returncode in (-signal.SIGXCPU, -signal.SIGKILL):
        raise Failure("does not build: the compiler did not finish within %g s, its time limit "
                      "(--timeout)" % limits.seconds, FAILED)
    if limit_note(finished._replace(tail=finished.head + finished.tail), limits).startswith(
            " (it reached its memory"):
        raise Failure("does not build: the compiler reached its memory limit of %d MB "
                      "(--memory): %s" % (limits.memory_mb, first_error(messages)), FAILED)
    if limit_note(finished, limits):
        raise Failure("does not build: the compiler wrote a file beyond the limit of %d MB"
                      % limits.file_mb, FAILED)
    if finished.returncode != 0 and "No space left on device" in messages:
        raise full(compiler.work)
    return Step(finished.returncode, messages)


def compiler_for(launcher: Launcher, sources: Sequence[str], work: str, flags: Sequence[str],
                 environ: Mapping[str, str], tools: Sequence[str]) -> Compiler:
    """The compiler's sandbox: copies of the sources and the headers beside
    them, the SDK's folders (from its flags) and the compilers' own prefixes
    where they are outside the system."""
    readable: list[Bound] = list(copied_sources(sources, os.path.join(work, "sources")))

    def add(path: str) -> None:
        path = os.path.realpath(path)
        if os.path.exists(path) and not inside(path, SYSTEM) and path not in readable:
            readable.append(path)
    for flag in flags:
        if flag.startswith(("-I", "-L")) and len(flag) > 2:
            add(flag[2:])
            # The build tree's SDK links its libraries to where they are built.
            if flag.startswith("-L") and os.path.isdir(flag[2:]):
                for name in sorted(os.listdir(flag[2:])):
                    if os.path.islink(os.path.join(flag[2:], name)):
                        add(os.path.join(flag[2:], name))
    for tool in tools:
        found = shutil.which(tool, path=environ.get("PATH"))
        if found:
            add(os.path.dirname(os.path.dirname(os.path.realpath(found))))
    env = {k: v for k, v in environ.items() if k in COMPILER_ENVIRONMENT}
    env.update(HOME=launcher.home or environ.get("HOME", "/"), TMPDIR="/tmp")
    return Compiler(launcher, work, readable, env)


# The headers a source may include from its folder or one below it, each at
# most HEADER_BYTES, at most HEADERS of them.
HEADER_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".inc", ".inl")
HEADERS, HEADER_BYTES = 200, 4 * 1024 * 1024


def copied_sources(sources: Sequence[str], into: str) -> list[tuple[str, str]]:
    """The sources and the headers beside them copied INTO a folder, each
    with where the compiler finds it: nothing else of their folders (a
    teacher's home, when a source is there) reaches the compiler."""
    wanted: list[str] = [os.path.abspath(s) for s in sources]
    for folder in dict.fromkeys(os.path.dirname(path) for path in wanted):
        for below in [folder] + sorted(os.path.join(folder, d) for d in subfolders(folder)):
            for name in sorted(entries(below)):
                path = os.path.join(below, name)
                if (name.endswith(HEADER_ENDINGS) and os.path.isfile(path)
                        and os.path.getsize(path) <= HEADER_BYTES and path not in wanted
                        and len(wanted) < len(sources) + HEADERS):
                    wanted.append(path)
    os.makedirs(into, exist_ok=True)
    pairs = []
    for i, path in enumerate(wanted):
        copy = os.path.join(into, "%d%s" % (i, os.path.splitext(path)[1]))
        try:
            shutil.copyfile(path, copy)
        except OSError as error:
            raise Failure("cannot read %s: %s" % (path, error.strerror or error)) from None
        os.chmod(copy, 0o644)
        pairs.append((copy, path))
    return pairs


def entries(folder: str) -> list[str]:
    """The names in FOLDER, none when it cannot be read."""
    try:
        return os.listdir(folder)
    except OSError:
        return []


def subfolders(folder: str) -> list[str]:
    """The folders in FOLDER, not followed through links."""
    return [d for d in entries(folder) if os.path.isdir(os.path.join(folder, d))
            and not os.path.islink(os.path.join(folder, d))]


def build(sources: Sequence[str], work: str, home: str, environ: Mapping[str, str],
          launcher: Optional[Launcher] = None) -> str:
    """Compiles and links the sources into WORK/student; Failure with the
    compiler's first error and the calls the layer lacks."""
    # The folders as they are, so that the sandbox binds them where the
    # compiler looks (pkg-config's lib/pkgconfig/../.. is not there).
    flags = [f[:2] + os.path.realpath(f[2:]) if f.startswith(("-I", "-L")) and len(f) > 2 else f
             for f in sdk_flags(home, environ)]
    cflags = [f for f in flags if not f.startswith(("-l", "-L"))]
    libs = [f for f in flags if f.startswith(("-l", "-L"))]
    cc, cxx = environ.get("CC", "cc"), environ.get("CXX", "c++")
    launcher = launcher or Launcher(Limits())
    compiler = compiler_for(launcher, sources, work, flags, environ, [cc, cxx])
    launcher.prepare([work])
    objects, cplusplus, messages = [], False, ""
    for i, source in enumerate(sources):
        is_c = source.endswith(".c")
        cplusplus = cplusplus or not is_c
        obj = os.path.join(work, "%d.o" % i)
        # A file named like an option (-main.c) is still a file.
        named = os.path.join(".", source) if source.startswith("-") else source
        command = ([cc if is_c else cxx] + (C_FLAGS if is_c else CXX_FLAGS) + cflags
                   + ["-c", named, "-o", obj])
        result = compile_step(compiler, command)
        messages += result.stderr
        if result.returncode != 0:
            raise Failure(build_failure(result.stderr))
        objects.append(obj)
    linker = cxx if cplusplus else cc
    program = os.path.join(work, "student")
    faster = faster_linker()
    result = compile_step(compiler, [linker] + objects + ["-o", program] + faster + libs)
    # A compiler of the user's (CC, CXX) that knows no -fuse-ld links the
    # slower way.
    if result.returncode != 0 and faster and faster[0] in result.stderr:
        result = compile_step(compiler, [linker] + objects + ["-o", program] + libs)
    if result.returncode != 0:
        raise Failure(build_failure(messages + result.stderr))
    return program


def faster_linker() -> list[str]:
    """The linker option for gold or lld where one is installed: either links
    a program with the SDK's archives in a fifth of the time the default
    linker takes (0.05 s against 0.25 s here)."""
    for name in ("gold", "lld"):
        if shutil.which("ld." + name):
            return ["-fuse-ld=" + name]
    return []


def build_failure(messages: str) -> str:
    """The verdict's lines for sources that do not build: the first error,
    then the calls the layer lacks."""
    # The objects are the checker's own, in a folder of its own: the
    # student's file names say where.
    messages = re.sub(r"\S*/\d+\.o:(?=\S)", "", messages)
    text = "does not build: " + first_error(messages)
    lacking = lacking_calls(messages)
    if lacking:
        text += "\n  calls the layer lacks: " + ", ".join(lacking)
    return text


# A compiler's or linker's error, not a line that only names a file with
# "error" in its name.
ERROR_LINE = re.compile(r"(^|: )(fatal )?error: |undefined reference|undefined symbol")


def first_error(messages: str) -> str:
    """The first error among the compiler's messages, or their first line."""
    lines = [line.strip() for line in messages.splitlines() if line.strip()]
    return next((line for line in lines if ERROR_LINE.search(line)),
                lines[0] if lines else "the build failed")

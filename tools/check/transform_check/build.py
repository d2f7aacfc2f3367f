"""A student's sources built on the layer's SDK with the exercises' float rules."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
from collections.abc import Mapping, Sequence

from .failure import Failure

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


def compile_step(command: list[str]) -> subprocess.CompletedProcess[str]:
    """One run of the compiler or linker; a compiler that is not there is the
    checker's machine's gap, never the student's, so it cannot be judged."""
    try:
        return subprocess.run(command, capture_output=True, text=True)
    except OSError as error:
        raise Failure("cannot run the compiler %s: %s (set CC or CXX, or install Debian's "
                      "gcc and g++)" % (command[0], error.strerror or error)) from None


def build(sources: Sequence[str], work: str, home: str, environ: Mapping[str, str]) -> str:
    """Compiles and links the sources into WORK/student; Failure with the
    compiler's first error and the calls the layer lacks."""
    flags = sdk_flags(home, environ)
    cflags = [f for f in flags if not f.startswith(("-l", "-L"))]
    libs = [f for f in flags if f.startswith(("-l", "-L"))]
    cc, cxx = environ.get("CC", "cc"), environ.get("CXX", "c++")
    objects, cplusplus, messages = [], False, ""
    for i, source in enumerate(sources):
        is_c = source.endswith(".c")
        cplusplus = cplusplus or not is_c
        obj = os.path.join(work, "%d.o" % i)
        command = ([cc if is_c else cxx] + (C_FLAGS if is_c else CXX_FLAGS) + cflags
                   + ["-c", source, "-o", obj])
        result = compile_step(command)
        messages += result.stderr
        if result.returncode != 0:
            raise Failure(build_failure(result.stderr))
        objects.append(obj)
    linker = cxx if cplusplus else cc
    program = os.path.join(work, "student")
    faster = faster_linker()
    result = compile_step([linker] + objects + ["-o", program] + faster + libs)
    # A compiler of the user's (CC, CXX) that knows no -fuse-ld links the
    # slower way.
    if result.returncode != 0 and faster and faster[0] in result.stderr:
        result = compile_step([linker] + objects + ["-o", program] + libs)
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
    first = next((line for line in messages.splitlines()
                  if "error" in line or "undefined reference" in line),
                 messages.strip().splitlines()[0] if messages.strip() else "the build failed")
    text = "does not build: " + first.strip()
    lacking = lacking_calls(messages)
    if lacking:
        text += "\n  calls the layer lacks: " + ", ".join(lacking)
    return text

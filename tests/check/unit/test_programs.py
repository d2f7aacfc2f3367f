"""What the checker reads off a build's messages and off a Windows program's header."""

import os
import struct
import tempfile
import unittest
from pathlib import Path

from unittest import mock

from transform_check import build as build_module
from transform_check.build import build_failure, lacking_calls
from transform_check.failure import NOT_JUDGED, Failure
from transform_check.wine import windows_program_problem


class BuildMessages(unittest.TestCase):
    def test_lacking_calls_of_each_compiler_and_linker(self):
        for name, messages, calls in [
            ("GNU ld", "/tmp/x/0.o:main.c:function WndProc: error: undefined reference "
             "to 'TextOut'\nmain.c:(.text+0x1): undefined reference to `DrawTextA'\n",
             ["TextOut", "DrawTextA"]),
            ("lld", "ld.lld: error: undefined symbol: FillRect\n>>> referenced by main.c\n",
             ["FillRect"]),
            ("gcc's C", "main.c:9:5: warning: implicit declaration of function ‘TextOut’",
             ["TextOut"]),
            ("g++", "main.cpp:9:5: error: ‘TextOut’ was not declared in this scope",
             ["TextOut"]),
            ("clang", "main.c:9:5: error: use of undeclared identifier 'TextOut'", ["TextOut"]),
            ("gcc's C, a constant inside and outside a function",
             "main.c:3:31: error: ‘TRANSPARENT’ undeclared (first use in this function)\n"
             "main.c:2:16: error: ‘HOLLOW_BRUSH’ undeclared here (not in a function); "
             "did you mean ‘NULL_BRUSH’?\n", ["TRANSPARENT", "HOLLOW_BRUSH"]),
            ("clang 15's C", "main.c:9:5: error: call to undeclared function 'SetBkMode'; "
             "ISO C99 and later do not support implicit function declarations", ["SetBkMode"]),
            ("a type, in C and in C++", "main.c:3:45: error: unknown type name ‘LOGFONTA’\n"
             "main.cpp:4:1: error: ‘TEXTMETRICA’ does not name a type\n",
             ["LOGFONTA", "TEXTMETRICA"]),
            ("a variable of the student's own is not the layer's",
             "main.c:3:1: error: ‘angle’ undeclared (first use in this function)\n", []),
            ("each once, WinMain never, a function in lower case not the layer's",
             "implicit declaration of function 'draw'\nundefined reference to 'WinMain'\n"
             "undefined reference to 'TextOut'\nundefined reference to 'TextOut'\n", ["TextOut"]),
        ]:
            with self.subTest(name):
                self.assertEqual(lacking_calls(messages), calls)

    def test_the_first_error_and_the_lacking_calls(self):
        for messages, text in [
            ("main.c:1: warning: x\nmain.c:2: error: y\nmain.c:3: error: z\n",
             "does not build: main.c:2: error: y"),
            ("x.o: undefined reference to 'TextOut'\n",
             "does not build: x.o: undefined reference to 'TextOut'\n"
             "  calls the layer lacks: TextOut"),
            ("collect2: failed\n", "does not build: collect2: failed"),
            ("", "does not build: the build failed"),
        ]:
            with self.subTest(messages):
                self.assertEqual(build_failure(messages), text)


class MissingCompiler(unittest.TestCase):
    def test_a_compiler_that_is_not_there_cannot_judge(self):
        # The checker's machine lacks it, not the student's program: not
        # judged (2), never the student's "fails".
        with tempfile.TemporaryDirectory() as work, \
                mock.patch.object(build_module, "sdk_flags", return_value=[]):
            missing = os.path.join(work, "not-installed")
            for name, environ in [("main.c", {"CC": missing}), ("main.cpp", {"CXX": missing})]:
                with self.subTest(name):
                    source = os.path.join(work, name)
                    Path(source).write_text("int main(void) { return 0; }\n")
                    with self.assertRaises(Failure) as raised:
                        build_module.build([source], work, work, environ)
                    self.assertEqual(raised.exception.code, NOT_JUDGED)
                    self.assertIn("cannot run the compiler " + missing, str(raised.exception))


NO_MZ = "not a Windows program (no MZ header)"
NO_PE = "not a Windows program (no PE header)"


def pe_image(machine=0x014C, at=0x80, signature=b"PE\0\0"):
    head = bytearray(b"MZ" + b"\0" * 62)
    struct.pack_into("<I", head, 0x3C, at)
    return bytes(head) + b"\0" * (at - 64) + signature + struct.pack("<H", machine)


class WindowsPrograms(unittest.TestCase):
    def test_headers(self):
        for name, data, problem in [
            ("32-bit x86", pe_image(), None),
            ("64-bit x86", pe_image(machine=0x8664), None),
            ("ARM", pe_image(machine=0x01C4),
             "a Windows program for another processor (machine 0x01c4), not x86"),
            ("an ELF program", b"\x7fELF" + b"\0" * 100, NO_MZ),
            ("shorter than a DOS header", b"MZ" + b"\0" * 10, NO_MZ),
            ("a 16-bit Windows program", pe_image(signature=b"NE\0\0"), NO_PE),
            ("a PE offset past the end", pe_image(at=0x80)[:0x82], NO_PE),
        ]:
            with self.subTest(name):
                with tempfile.TemporaryDirectory() as folder:
                    path = os.path.join(folder, "x.exe")
                    Path(path).write_bytes(data)
                    self.assertEqual(windows_program_problem(path), problem)


if __name__ == "__main__":
    unittest.main()

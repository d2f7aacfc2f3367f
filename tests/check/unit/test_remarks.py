"""The remarks read from a program's trace: a loop that never waits,
drawing outside WM_PAINT, GDI objects left."""

import unittest

from transform_check.remarks import busy_polls, drawing_outside_paint, remarks

PAINT = ["BeginPaint(0x100001, &PAINTSTRUCT)", "BeginPaint -> 0x200001",
         "LineTo(0x200001, 1, 2) -> 1", "EndPaint(0x100001, &PAINTSTRUCT) -> 1"]


class Remarks(unittest.TestCase):
    def test_busy_polls(self):
        idle = "PeekMessageA(&MSG, NULL, 0, 0, 0x1) -> 0"
        for name, lines, expected in [
            ("polls in a row", [idle] * 5, 5),
            ("a message found starts the count again", [idle] * 3 + [
                "PeekMessageA(&MSG, NULL, 0, 0, 0x1) -> 1"] + [idle] * 2, 3),
            ("a Sleep between is a wait", [idle] * 2 + ["Sleep(10)"] + [idle] * 2, 2),
            ("GetMessage waits", ["GetMessageA(&MSG, NULL, 0, 0) -> 1"], 0),
        ]:
            with self.subTest(name):
                self.assertEqual(busy_polls(lines), expected)

    def test_drawing_outside_paint(self):
        for name, lines, expected in [
            ("only in paints", PAINT, None),
            ("through GetDC from a tick", PAINT + [
                "GetDC(0x100001) -> 0x200001", "MoveToEx(0x200001, 5, 6, NULL) -> 1"],
             "MoveToEx(0x200001, 5, 6, NULL)"),
            ("on a memory context outside a paint", PAINT + [
                "CreateCompatibleDC(0x200001) -> 0x200002", "LineTo(0x200002, 5, 6) -> 1"],
             None),
        ]:
            with self.subTest(name):
                self.assertEqual(drawing_outside_paint(lines), expected)

    def test_leaks_beyond_the_reference_and_its_slack(self):
        self.assertEqual(remarks([], 3, 2, 1.0, 1.0), [])
        self.assertEqual(len(remarks([], 403, 0, 1.0, 1.0)), 1)
        self.assertIn("frames take 10 times the reference's processor time",
                      remarks([], 0, 0, 3.0, 0.3)[0])

"""The traces' geometry and the first place a student's calls part from the reference's."""

import os
import tempfile
import unittest

from transform_check.traces import (Call, Tool, first_call_difference, outline_points,
                                    points_of, segments, tools, trace_frames)


def calls(*lines):
    """Calls as the trace writes them, each line NAME(ARGS)."""
    out = []
    for line in lines:
        name, args = line.split("(", 1)
        out.append(Call(name, args[:-1], line))
    return out


class Geometry(unittest.TestCase):
    def test_points_leave_out_the_handle_and_the_count(self):
        for line, points in [
            ("MoveToEx(0x200001, 10, -20, NULL)", [(10, -20)]),
            ("LineTo(0x200001, 208, 80)", [(208, 80)]),
            ("Polyline(0x200001, {1,2 3,4 5,6}, 3)", [(1, 2), (3, 4), (5, 6)]),
            ("PolyBezierTo(0x2000A1, {-1,-2 3,4 5,6}, 3)", [(-1, -2), (3, 4), (5, 6)]),
            ("Rectangle(0x200001, 10, 10, 110, 30)", [(10, 10), (110, 30)]),
            ("CloseFigure(0x200001)", []),
        ]:
            with self.subTest(line):
                (call,) = calls(line)
                self.assertEqual(points_of(call.name, call.args), points)

    def test_segments_of_each_call(self):
        for name, trace, expected in [
            ("a chain of LineTo from MoveToEx, each end sorted",
             ["MoveToEx(0x200001, 5, 5, NULL)", "LineTo(0x200001, 1, 9)", "LineTo(0x200001, 7, 9)"],
             [((1, 9), (5, 5)), ((1, 9), (7, 9))]),
            ("LineTo with no MoveToEx starts at the origin",
             ["LineTo(0x200001, 3, 4)"], [((0, 0), (3, 4))]),
            ("Polyline leaves the position where it was",
             ["MoveToEx(0x200001, 9, 9, NULL)", "Polyline(0x200001, {0,0 2,0 2,2}, 3)",
              "LineTo(0x200001, 9, 0)"],
             [((0, 0), (2, 0)), ((2, 0), (2, 2)), ((9, 0), (9, 9))]),
            ("PolylineTo moves the position",
             ["MoveToEx(0x200001, 1, 1, NULL)", "PolylineTo(0x200001, {4,1 4,5}, 2)",
              "LineTo(0x200001, 0, 5)"],
             [((1, 1), (4, 1)), ((4, 1), (4, 5)), ((0, 5), (4, 5))]),
            ("Polygon closes its outline",
             ["Polygon(0x200001, {0,0 4,0 0,3}, 3)"],
             [((0, 0), (4, 0)), ((0, 3), (4, 0)), ((0, 0), (0, 3))]),
            ("Rectangle's outline on [left, right-1] x [top, bottom-1]",
             ["Rectangle(0x200001, 10, 20, 14, 23)"],
             [((10, 20), (13, 20)), ((13, 20), (13, 22)), ((10, 22), (13, 22)),
              ((10, 20), (10, 22))]),
            ("curves and ellipses draw no straight segments",
             ["PolyBezier(0x200001, {0,0 1,1 2,2 3,3}, 4)", "Ellipse(0x200001, 0, 0, 9, 9)"], []),
        ]:
            with self.subTest(name):
                self.assertEqual(segments(calls(*trace)), expected)

    def test_the_outline_is_the_same_however_the_calls_split_it(self):
        whole = calls("PolyBezier(0x200001, {1,1 2,0 3,0 4,1 5,2 6,2 7,1}, 7)")
        split = calls("MoveToEx(0x200001, 1, 1, NULL)", "PolyBezierTo(0x200001, {2,0 3,0 4,1}, 3)",
                      "PolyBezierTo(0x200001, {5,2 6,2 7,1}, 3)", "CloseFigure(0x200001)")
        expected = [(1, 1), (2, 0), (3, 0), (4, 1), (5, 2), (6, 2), (7, 1)]
        self.assertEqual(outline_points(whole), expected)
        self.assertEqual(outline_points(split), expected)


class FirstDifference(unittest.TestCase):
    GRID = ["MoveToEx(0x200001, 0, 0, NULL)", "LineTo(0x200001, 207, 80)",
            "LineTo(0x200001, 300, 80)"]

    def test_grids(self):
        for name, student, expected in [
            ("the first call whose numbers differ, with the reference's",
             ["MoveToEx(0x200001, 0, 0, NULL)", "LineTo(0x200001, 208, 80)",
              "LineTo(0x200001, 301, 80)"],
             ["first differing call: LineTo(0x200001, 208, 80)",
              "      the reference's: LineTo(0x200001, 207, 80)"]),
            ("another device context is not a difference",
             ["MoveToEx(0x200002, 0, 0, NULL)", "LineTo(0x200002, 207, 80)",
              "LineTo(0x200002, 300, 80)"],
             ["the drawing calls are the same; the difference is in the pens, brushes or how "
              "they draw"]),
            ("the same calls, one far from the reference's, are not in its order",
             ["MoveToEx(0x200001, 0, 0, NULL)", "LineTo(0x200001, 207, 83)",
              "LineTo(0x200001, 300, 80)"],
             ["the calls differ from the reference's (3 calls against 3, not in its order): "
              "compared as segments",
              "first segment missing: (0, 0)-(207, 80), 2 missing in all",
              "first segment not in the reference: (0, 0)-(207, 83), 2 such in all"]),
            ("other calls for the same segments",
             ["Polyline(0x200001, {0,0 207,80 300,80}, 3)"],
             ["the calls differ from the reference's (1 calls against 3, not in its order): "
              "compared as segments",
              "the same segments; the difference is in how they are drawn"]),
            ("a segment missing, and one the reference lacks",
             ["MoveToEx(0x200001, 0, 0, NULL)", "LineTo(0x200001, 207, 80)",
              "Rectangle(0x200001, 10, 10, 110, 30)"],
             ["the calls differ from the reference's (3 calls against 3, not in its order): "
              "compared as segments",
              "first segment missing: (207, 80)-(300, 80), 1 missing in all",
              "first segment not in the reference: (10, 10)-(109, 10), 4 such in all"]),
        ]:
            with self.subTest(name):
                self.assertEqual(first_call_difference(calls(*student), calls(*self.GRID), False),
                                 expected)

    def test_clovers(self):
        reference = calls("PolyBezier(0x200001, {229,222 -18,-9 581,-30 349,217}, 4)")
        for name, student, expected in [
            ("the first outline point that differs, however the calls split it",
             ["MoveToEx(0x200001, 229, 222, NULL)",
              "PolyBezierTo(0x200001, {-18,-9 580,-30 349,217}, 3)"],
             ["first differing outline point (point 2): (580, -30)",
              "      the reference's: (581, -30)"]),
            ("an outline of other length",
             ["MoveToEx(0x200001, 229, 222, NULL)", "PolyBezierTo(0x200001, {-18,-9 581,-30 "
              "349,217 1,1 2,2 3,3}, 6)"],
             ["the outline has 7 points, the reference's 4"]),
            ("the same points",
             ["MoveToEx(0x200001, 229, 222, NULL)",
              "PolyBezierTo(0x200001, {-18,-9 581,-30 349,217}, 3)"],
             ["the outline's points are the reference's; the difference is in how it is drawn"]),
            ("an outline of straight pieces is compared as pictures only",
             ["Polygon(0x200001, {229,222 200,100 349,217}, 3)"],
             ["the outline is drawn as straight pieces (Polygon), the reference's as curves: "
              "compared as pictures only"]),
        ]:
            with self.subTest(name):
                self.assertEqual(first_call_difference(calls(*student), reference, True), expected)


class Tools(unittest.TestCase):
    def test_pens_and_brushes_once_each_as_rgb(self):
        lines = ["CreatePen(0, 3, 0x5C00) -> 0x40000B", "CreateSolidBrush(0xE7D89D) -> 0x30000A",
                 "CreatePen(0, 3, 0x5C00) -> 0x40000C", "CreatePen(0, 1, 0) -> 0x40000D",
                 "SelectObject(0x200001, 0x40000B) -> 0x400008"]
        self.assertEqual(tools(lines), [Tool("pen", 0x005C00, 3), Tool("brush", 0x9DD8E7, 0),
                                        Tool("pen", 0, 1)])


class TraceFrames(unittest.TestCase):
    def test_a_frame_per_paint_or_release_with_only_the_drawing_calls(self):
        trace = """\
BeginPaint(0x100001, &PAINTSTRUCT)
BeginPaint -> 0x200001
SelectObject(0x200001, 0x40000B) -> 0x400008
  MoveToEx(0x200001, 1, 2, NULL) -> 1
LineTo(0x200001, 3, 4) -> 1
EndPaint(0x100001, &PAINTSTRUCT) -> 1
GetDC(0x100001) -> 0x200001
ReleaseDC(0x100001, 0x200001) -> 1
PolyBezier(0x200001, {1,1 2,2 3,3 4,4}, 4) -> 1
"""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "trace.txt")
            with open(path, "w") as f:
                f.write(trace)
            frames = trace_frames(path)
        self.assertEqual(frames, [
            [Call("MoveToEx", "0x200001, 1, 2, NULL", "MoveToEx(0x200001, 1, 2, NULL)"),
             Call("LineTo", "0x200001, 3, 4", "LineTo(0x200001, 3, 4)")],
            [],
        ])


if __name__ == "__main__":
    unittest.main()

// The drawing calls students' programs make, as operations of calls_fuzz
// (student_drawing_calls.cpp), for student_calls.cpp to pick among the
// others.
#pragma once

#include "calls_model.h"

namespace calls_fuzz {

void callPolyline(Model& m, bool polygon);
void callPolylineTo(Model& m, bool curves);
void callCloseFigure(Model& m);
void callRectangleOrEllipse(Model& m);
void callCreateCompatibleDC(Model& m);
void callCreateCompatibleBitmap(Model& m);
void callDeleteDC(Model& m);
void callBitBlt(Model& m);
// TextOutA and DrawTextA, which draw nothing.
void callText(Model& m);
// Bitmaps for SelectObject and DeleteObject: the objects, and handles of
// the bitmaps' kind made up.
HGDIOBJ pickBitmap(Model& m);

}  // namespace calls_fuzz

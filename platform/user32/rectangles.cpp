// SetRect: a rectangle's four sides set as given, in any order; nothing is
// normalised, as on the platform.
#include "core/failures.h"
#include "core/trace.h"
#include "winapi.h"

using namespace platform;

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    trace::Call call("SetRect");
    call.raw(lprc ? "&RECT" : "NULL").integer(xLeft).integer(yTop).integer(xRight).integer(yBottom);
    if (failing(Operation::SetRect) || !lprc) return call.result(FALSE);
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return call.result(TRUE);
}

// TextOutA and DrawTextA without fonts: the layer has none, so text is
// traced, with its bytes, and never drawn. Both answer as the platform
// does when it has drawn the text, measured in a notional fixed cell of
// kCellWidth x kCellHeight pixels a character: DrawTextA returns the
// text's height in lines of that cell, and with DT_CALCRECT sets the
// rectangle's right and bottom to the text's extent. Lines end at "\n"
// (a "\r" before it is part of the break); DT_SINGLELINE keeps one line,
// and DT_WORDBREAK breaks none. Where a program's pictures are compared,
// its text is therefore never seen, nor is its background box.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/failures.h"
#include "core/trace.h"
#include "gdi32/gdi_state.h"
#include "winapi.h"

using namespace platform;

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Extent {
    std::int64_t columns = 0;  // of the longest line
    std::int64_t lines = 1;
};

Extent measure(std::string_view text, bool singleLine) {
    Extent extent;
    std::int64_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool breaks = !singleLine && text[i] == '\n';
        const bool beforeBreak =
            !singleLine && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (breaks) {
            ++extent.lines;
            column = 0;
        } else if (!beforeBreak) {
            extent.columns = std::max(extent.columns, ++column);
        }
    }
    return extent;
}

}  // namespace

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    trace::Call call("TextOutA");
    const bool readable = lpString && c >= 0;
    const std::string text = readable ? std::string(lpString, static_cast<std::size_t>(c)) : "";
    call.handle(hdc).integer(x).integer(y).text(readable ? text.c_str() : nullptr).integer(c);
    if (failing(Operation::TextOutA) || !gdi::findDeviceContext(hdc) || (!lpString && c > 0) ||
        c < 0)
        return call.result(FALSE);
    return call.result(TRUE);
}

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    trace::Call call("DrawTextA");
    // -1 stands for a text that ends at its null byte.
    const bool readable = lpchText && cchText >= -1;
    const std::size_t length = !readable       ? 0
                               : cchText == -1 ? std::strlen(lpchText)
                                               : static_cast<std::size_t>(cchText);
    const std::string text = readable ? std::string(lpchText, length) : "";
    call.handle(hdc)
        .text(readable ? text.c_str() : nullptr)
        .integer(cchText)
        .raw(lprc ? "&RECT" : "NULL")
        .hex(format);
    if (failing(Operation::DrawTextA) || !gdi::findDeviceContext(hdc) || !readable || !lprc)
        return call.result(0);
    const Extent extent = measure(text, (format & DT_SINGLELINE) != 0);
    const std::int64_t height = extent.lines * kCellHeight;
    if (format & DT_CALCRECT) {
        lprc->right = static_cast<LONG>(lprc->left + extent.columns * kCellWidth);
        lprc->bottom = static_cast<LONG>(lprc->top + height);
    }
    return call.result(static_cast<int>(std::min<std::int64_t>(height, INT_MAX)));
}

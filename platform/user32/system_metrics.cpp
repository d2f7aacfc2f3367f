// GetSystemMetrics: the sizes a program asks for to place and size its
// window. The frame metrics are the ones the layer sizes windows by
// (desktop.h): a sizing frame of 4 pixels with 4 of padding on the left,
// right and bottom, and a 23-pixel caption above the top one, so that
// 2 x (frame + padding) and caption + frame + padding turn an outer size
// into the client area as CreateWindowExA does. The screen is the fixed
// desktop the layer maximises windows on, 1920 x 1080, whatever the
// backend: a headless run and a window give a program the same answers.
// Any other index gives 0, as the platform answers one it does not know.
#include "core/failures.h"
#include "core/trace.h"
#include "user32/desktop.h"

using namespace platform;

namespace {

constexpr int kScreenWidth = kMaximizedClient.width;
constexpr int kCaption = 23;
constexpr int kPadding = 4;
constexpr int kSizingFrame = kFrameSide - kPadding;
constexpr int kScreenHeight = kMaximizedClient.height + kFrameTop;

static_assert(kFrameTop == kCaption + kSizingFrame + kPadding);
static_assert(kFrameBottom == kSizingFrame + kPadding);

int metric(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return kScreenWidth;
        case SM_CYSCREEN:
            return kScreenHeight;
        case SM_CYFULLSCREEN:
            return kMaximizedClient.height;
        case SM_CYCAPTION:
            return kCaption;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return kSizingFrame;
        case SM_CXPADDEDBORDER:
            return kPadding;
        default:
            return 0;
    }
}

}  // namespace

int WINAPI GetSystemMetrics(int nIndex) {
    trace::Call call("GetSystemMetrics");
    call.integer(nIndex);
    if (failing(Operation::GetSystemMetrics)) return call.result(0);
    return call.result(metric(nIndex));
}

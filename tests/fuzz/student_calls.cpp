// The calls students' programs make beyond the reference programs', as
// operations of calls_fuzz: the drawing calls (student_drawing_calls.cpp),
// GetDC and ReleaseDC, PeekMessageA, Sleep and GetTickCount with the
// user's keys for the program's clock, RegisterClassExA and the W forms.
//
// What the model checks here: GetDC hands out the window's own context
// and ReleaseDC takes only that one back; PeekMessageA hands out what
// GetMessageA would, in its order, and leaves it with PM_NOREMOVE, and no
// timer message while the user holds the program's clock; Sleep moves the
// virtual clock on by its time exactly; a W form's texts arrive in
// Windows-1250, those without a byte there as '?', RegisterClassExA wants
// the right cbSize, and a class atom names its class.
#include "student_calls.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#include "box_keeping_backend.h"
#include "calls_model.h"
#include "user32/user_clock.h"

namespace calls_fuzz {
namespace {

// --- GetDC and ReleaseDC. ---

void callGetDC(Model& m) {
    const HWND window = m.in->below(4) == 0 ? nullptr : pickWindow(m);
    const WindowModel* w = m.liveWindow(window);
    const HDC dc = GetDC(window);
    // GetDC(NULL), the screen's context, is not provided.
    if (m.fails(Operation::GetDC) || !w)
        check(dc == nullptr, "GetDC of no window or an invalid one, or made to fail");
    else
        check(dc == w->dc, "GetDC gave other than the window's own device context");
}

void callReleaseDC(Model& m) {
    const HWND window = pickWindow(m);
    const WindowModel* w = m.liveWindow(window);
    // The window's own context, another's, a memory one, one released
    // before (it is the window's for its whole life, so it may be used and
    // released again) or one never got.
    const HDC dc = m.in->flag() && w ? w->dc : pickDc(m);
    const bool expected = !m.fails(Operation::ReleaseDC) && w && dc == w->dc;
    check((ReleaseDC(window, dc) == 1) == expected, "ReleaseDC");
}

// --- PeekMessageA. ---

bool sameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam;
}

void callPeekMessage(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND filter = in.below(4) == 0 ? nullptr : pickWindow(m);
    const bool withMsg = in.below(8) != 0;
    const bool remove = in.flag();
    const UINT flags = (remove ? PM_REMOVE : PM_NOREMOVE) | (in.below(8) == 0 ? 0x4 : 0);
    const bool threadOnly = filter == reinterpret_cast<HWND>(-1);
    const auto matches = [&](HWND target) {
        return !filter || (threadOnly ? target == nullptr : target == filter);
    };

    // What GetMessageA would hand out first, where that is certain: the
    // first posted message for the filter, then the quit message, then a
    // paint. Timers come after those, when they are due.
    const platform::Desktop& state = platform::desktop();
    std::optional<MSG> first;
    for (const MSG& posted : state.posted)
        if (matches(posted.hwnd)) {
            first = posted;
            break;
        }
    const std::size_t postedBefore = state.posted.size();
    bool quitFirst = !first && state.quitPosted;
    HWND paintFirst = nullptr;
    if (!first && !quitFirst)
        for (const auto& window : state.windows)
            if (platform::paintPending(*window) && matches(window->handle)) {
                paintFirst = window->handle;
                break;
            }
    const int quitCode = state.quitCode;
    const platform::UserClock clock = state.clock;
    const std::int64_t timeBefore = state.backend->now();
    const int nested = m.nestedActions;

    MSG msg{};
    msg.message = 0xFFFF;
    const BOOL result = in.flag() ? PeekMessageA(withMsg ? &msg : nullptr, filter, 0, 0, flags)
                                  : PeekMessageW(withMsg ? &msg : nullptr, filter, 0, 0, flags);
    if (m.fails(Operation::PeekMessageA) || !withMsg ||
        (filter && !threadOnly && !m.liveWindow(filter))) {
        check(result == FALSE, "PeekMessageA without a MSG or for an invalid window");
        return;
    }
    if (first) {
        check(result == TRUE && sameMessage(msg, *first),
              "PeekMessageA did not give the first posted message");
        check(state.posted.size() == postedBefore - (remove ? 1 : 0),
              "PeekMessageA removed a posted message with PM_NOREMOVE, or kept it with PM_REMOVE");
    } else if (quitFirst) {
        check(result == TRUE && msg.message == WM_QUIT && msg.wParam == WPARAM(quitCode),
              "PeekMessageA did not give the quit message");
        check(state.quitPosted == !remove, "PeekMessageA's PM_REMOVE and the quit message");
    } else if (paintFirst) {
        check(result == TRUE && msg.message == WM_PAINT && msg.hwnd == paintFirst,
              "PeekMessageA did not give the paint");
    } else if (result) {
        check(msg.message == WM_TIMER, "PeekMessageA gave a message that was not there");
        // While the user holds the program's clock, no timer fires by
        // itself: only a step lets one through.
        check(!clock.paused || clock.stepAllowed,
              "PeekMessageA handed out a timer message while the clock was paused");
    }
    // A poll that finds nothing is a millisecond on the virtual clock; one
    // that finds something takes no time.
    if (m.nestedActions == nested)
        check(state.backend->now() - timeBefore == (result ? 0 : 1),
              "PeekMessageA moved the virtual clock by other than 1 ms for nothing found");
    if (result) m.lastMessage = msg;
}

// --- The clock: Sleep and GetTickCount, and the user's keys for it. ---

// Space, the Right arrow and the speed keys of a window, as the layer
// takes them from any backend.
void pressClockKey(Model& m) {
    static constexpr platform::ClockAction kActions[] = {
        platform::ClockAction::TogglePause, platform::ClockAction::Pause,
        platform::ClockAction::Resume,      platform::ClockAction::Step,
        platform::ClockAction::Faster,      platform::ClockAction::Slower,
        platform::ClockAction::NormalSpeed};
    platform::actOnClock(kActions[m.in->below(7)]);
}

void callClock(Model& m) {
    fuzz::Input& in = *m.in;
    static constexpr DWORD kTimes[] = {0, 1, 10, 100, 250, 1000, 0x7FFFFFFF, 0xFFFFFFFF};
    DWORD time = 0;
    if (in.flag()) {
        time = in.below(200);
    } else if (in.flag()) {
        time = kTimes[in.below(8)];
    } else {
        pressClockKey(m);
        return;
    }
    const int nested = m.nestedActions;
    const DWORD before = GetTickCount();
    Sleep(time);
    const DWORD after = GetTickCount();
    // On the virtual clock Sleep moves time on by exactly its time, unless
    // something it let the window system do called back in. A paused
    // program's clock does not stop the window system's.
    if (m.nestedActions == nested)
        check(static_cast<DWORD>(after - before) == time,
              "Sleep did not move the clock on by its time");
}

// --- RegisterClassExA and the W forms. ---

// Class names as a W form gets them and as the A form must get them.
struct WideText {
    const char16_t* wide;
    const char* narrow;  // Windows-1250
    const char* utf8;    // what a window system shows
};

constexpr WideText kWideClassNames[] = {
    {u"FuzzClass", "FuzzClass", nullptr},
    {u"fuzzCLASS", "fuzzCLASS", nullptr},
    {u"Second", "Second", nullptr},
    {u"T\u0159\u00EDda",
     "T\xF8\xED"
     "da",
     nullptr},
    {u"\u0141\u0105", "\xA3\xB9", nullptr},
    {u"\u4E2D", "?", nullptr},  // no byte in Windows-1250
    {u"?", "?", nullptr},
    {u"\xD800", "?", nullptr},  // half of a surrogate pair
    {u"", "", nullptr},
    {nullptr, nullptr, nullptr},
};

constexpr WideText kWideTexts[] = {
    {u"Fuzz", "Fuzz", "Fuzz"},
    {u"\u0105\u00E9", "\xB9\xE9", "\xC4\x85\xC3\xA9"},
    {u"\u20AC", "\x80", "\xE2\x82\xAC"},
    {u"\u4E2D\xD800x", "??x", "??x"},
    {u"a\0b", "a", "a"},  // the text ends at the first zero
    {u"", "", ""},
};

// A class name for a W form: one of the texts, or a class atom in its
// place (of a class that exists, or made up).
WideText pickWideClassName(Model& m) {
    fuzz::Input& in = *m.in;
    if (in.below(6) != 0) return kWideClassNames[in.below(10)];
    std::uintptr_t atom = in.flag() ? 0xC000 + in.below(8) : 1 + in.below(4);
    if (in.flag() && !m.classAtoms.empty()) {
        auto entry = m.classAtoms.begin();
        std::advance(entry, in.below(static_cast<unsigned>(m.classAtoms.size())));
        atom = entry->second;
    }
    return {reinterpret_cast<const char16_t*>(atom), reinterpret_cast<const char*>(atom), nullptr};
}

UINT pickCbSize(fuzz::Input& in, UINT right) {
    switch (in.below(6)) {
        case 0:
            return right - 1;
        case 1:
            return 0;
        case 2:
            return right + 4;
        default:
            return right;
    }
}

void callRegisterClassExA(Model& m) {
    fuzz::Input& in = *m.in;
    const char* name = pickWideClassName(m).narrow;
    WNDCLASSEXA c{};
    c.cbSize = pickCbSize(in, sizeof c);
    c.style = in.flag() ? CS_HREDRAW | CS_VREDRAW : 0;
    c.lpfnWndProc = in.below(8) == 0 ? nullptr : recordingProcedure;
    c.hbrBackground = static_cast<HBRUSH>(pickObject(m));
    c.hIconSm = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(in.u32()));
    c.lpszClassName = name;
    WNDCLASSA plain{};
    plain.lpfnWndProc = c.lpfnWndProc;
    plain.hbrBackground = c.hbrBackground;
    plain.lpszClassName = name;
    registerClassChecked(m, plain, m.fails(Operation::RegisterClassExA) || c.cbSize != sizeof c,
                         [&] { return RegisterClassExA(&c); });
}

void callRegisterClassW(Model& m) {
    fuzz::Input& in = *m.in;
    const WideText name = pickWideClassName(m);
    const bool extended = in.flag();
    const UINT cbSize = pickCbSize(in, sizeof(WNDCLASSEXW));
    WNDCLASSA plain{};
    plain.style = in.flag() ? CS_HREDRAW | CS_VREDRAW : 0;
    plain.lpfnWndProc = in.below(8) == 0 ? nullptr : recordingProcedure;
    plain.hbrBackground = static_cast<HBRUSH>(pickObject(m));
    plain.lpszClassName = name.narrow;
    const bool refused =
        extended && (m.fails(Operation::RegisterClassExA) || cbSize != sizeof(WNDCLASSEXW));
    registerClassChecked(m, plain, refused, [&] {
        if (extended) {
            WNDCLASSEXW c{};
            c.cbSize = cbSize;
            c.style = plain.style;
            c.lpfnWndProc = plain.lpfnWndProc;
            c.hbrBackground = plain.hbrBackground;
            c.lpszClassName = name.wide;
            return RegisterClassExW(&c);
        }
        WNDCLASSW c{};
        c.style = plain.style;
        c.lpfnWndProc = plain.lpfnWndProc;
        c.hbrBackground = plain.hbrBackground;
        c.lpszClassName = name.wide;
        return RegisterClassW(&c);
    });
}

void callUnregisterClassW(Model& m) {
    const WideText name = pickWideClassName(m);
    unregisterClassChecked(m, name.narrow, [&] { return UnregisterClassW(name.wide, nullptr); });
}

void callCreateWindowW(Model& m) {
    fuzz::Input& in = *m.in;
    if (m.windowsCreated >= kMaxWindows) return;
    const WideText name = pickWideClassName(m);
    const bool titled = in.below(8) != 0;
    const WideText title = kWideTexts[in.below(6)];
    const WindowRequest request = readWindowRequest(in);
    HWND made = nullptr;
    createWindowChecked(m, name.narrow, request, [&] {
        made = CreateWindowExW(0, name.wide, titled ? title.wide : nullptr, request.style,
                               CW_USEDEFAULT, CW_USEDEFAULT, request.width, request.height, nullptr,
                               nullptr, nullptr, nullptr);
        return made;
    });
    if (const platform::Window* window = made ? platform::findWindow(made) : nullptr)
        check(window->caption == (titled ? title.narrow : ""),
              "CreateWindowExW's title did not arrive in Windows-1250");
}

void callMessageBoxW(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND owner = pickWindow(m);
    const bool withText = in.below(8) != 0;
    const bool withCaption = in.below(8) != 0;
    const WideText text = kWideTexts[in.below(6)];
    const WideText caption = kWideTexts[in.below(6)];
    auto& boxes = static_cast<BoxKeepingBackend&>(*platform::desktop().backend).boxes;
    const std::size_t shown = boxes.size();
    const int result = MessageBoxW(owner, withText ? text.wide : nullptr,
                                   withCaption ? caption.wide : nullptr, in.u32());
    if (m.fails(Operation::MessageBoxA)) {
        check(result == 0 && boxes.size() == shown, "MessageBoxW made to fail");
        return;
    }
    check(result == IDOK && boxes.size() == shown + 1, "MessageBoxW did not show one box");
    check(boxes.back().text == (withText ? text.utf8 : "") &&
              boxes.back().caption == (withCaption ? caption.utf8 : "Error"),
          "MessageBoxW's texts did not arrive as they were given");
}

// --- The viewport origin, text, rectangles, metrics, the caption. ---

void callSetViewportOrgEx(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const int x = in.flag() ? static_cast<int>(in.below(41)) - 20 : in.coordinate();
    const int y = in.flag() ? static_cast<int>(in.below(41)) - 20 : in.coordinate();
    DcModel* context = m.liveDc(dc);
    const auto far = [](int v) { return v < -(1 << 27) || v > (1 << 27); };
    const bool expected = !m.fails(Operation::SetViewportOrgEx) && context && !far(x) && !far(y);
    POINT previous{-1, -1};
    const BOOL result = SetViewportOrgEx(dc, x, y, in.flag() ? &previous : nullptr);
    check((result != FALSE) == expected, "SetViewportOrgEx");
    if (!expected) return;
    check(previous.x == -1 || (previous.x == context->origin.x && previous.y == context->origin.y),
          "SetViewportOrgEx did not give the previous origin");
    context->origin = POINT{x, y};
}

void callRectAndMetrics(Model& m) {
    fuzz::Input& in = *m.in;
    if (in.flag()) {
        const int index = in.flag() ? static_cast<int>(in.below(100)) : static_cast<int>(in.u32());
        const int value = GetSystemMetrics(index);
        check(value >= 0 && (!m.fails(Operation::GetSystemMetrics) || value == 0),
              "GetSystemMetrics");
        return;
    }
    RECT r{1, 2, 3, 4};
    const RECT given = readRect(in);
    const bool withRect = in.below(8) != 0;
    const BOOL result =
        SetRect(withRect ? &r : nullptr, given.left, given.top, given.right, given.bottom);
    const bool expected = withRect && !m.fails(Operation::SetRect);
    check((result != FALSE) == expected, "SetRect");
    if (expected)
        check(std::memcmp(&r, &given, sizeof r) == 0, "SetRect did not set the sides as given");
}

// What ValidateRect leaves of the update rectangle lies within it.
void callValidateRect(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND window = pickWindow(m);
    const RECT valid = readRect(in);
    const bool whole = in.flag();
    const platform::Window* live = window ? platform::findWindow(window) : nullptr;
    const platform::UpdateRegion before = live ? live->update : platform::UpdateRegion{};
    const BOOL result = ValidateRect(window, whole ? nullptr : &valid);
    const bool expected = !m.fails(Operation::ValidateRect) && m.liveWindow(window);
    check((result != FALSE) == expected, "ValidateRect");
    if (!expected || !live || !live->alive) return;
    const platform::UpdateRegion& after = live->update;
    check(!whole || !after.invalid, "ValidateRect(NULL) left the window invalid");
    if (after.invalid)
        check(before.invalid && after.rect.left >= before.rect.left &&
                  after.rect.top >= before.rect.top && after.rect.right <= before.rect.right &&
                  after.rect.bottom <= before.rect.bottom,
              "ValidateRect grew the update region");
}

void callSetWindowText(Model& m) {
    fuzz::Input& in = *m.in;
    const HWND window = pickWindow(m);
    const bool wide = in.flag();
    const BOOL result = wide ? SetWindowTextW(window, in.flag() ? u"Siatka \u0105" : nullptr)
                             : SetWindowTextA(window, in.flag() ? "Siatka \xB9" : nullptr);
    if (m.fails(Operation::SetWindowTextA) || !m.liveWindow(window))
        check(result == FALSE, "SetWindowTextA made to fail or for an invalid window");
}

}  // namespace

void actStudentCall(Model& m) {
    switch (m.in->below(27)) {
        case 0:
            return callPolyline(m, false);
        case 1:
            return callPolylineTo(m, false);
        case 2:
            return callPolyline(m, true);
        case 3:
            return callPolylineTo(m, true);
        case 4:
            return callCloseFigure(m);
        case 5:
            return callRectangleOrEllipse(m);
        case 6:
            return callCreateCompatibleDC(m);
        case 7:
            return callCreateCompatibleBitmap(m);
        case 8:
            return callDeleteDC(m);
        case 9:
        case 10:
            return callBitBlt(m);
        case 11:
            return callGetDC(m);
        case 12:
            return callReleaseDC(m);
        case 13:
            return callPeekMessage(m);
        case 14:
            return callClock(m);
        case 15:
            return callRegisterClassExA(m);
        case 16:
            return callRegisterClassW(m);
        case 17:
            return callCreateWindowW(m);
        case 18:
            return callUnregisterClassW(m);
        case 19: {
            const HDC dc = pickDc(m);
            return selectObjectChecked(m, dc, pickBitmap(m));
        }
        case 20:
            return deleteObjectChecked(m, pickBitmap(m));
        case 21:
            return callSetViewportOrgEx(m);
        case 22:
            return callText(m);
        case 23:
            return callRectAndMetrics(m);
        case 24:
            return callValidateRect(m);
        case 25:
            return callSetWindowText(m);
        default:
            return callMessageBoxW(m);
    }
}

}  // namespace calls_fuzz

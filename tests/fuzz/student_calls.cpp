// The calls students' programs make beyond the reference programs', as
// operations of calls_fuzz: Polyline, PolylineTo, Polygon, PolyBezierTo,
// CloseFigure, Rectangle and Ellipse; memory device contexts, their bitmaps
// and BitBlt; GetDC and ReleaseDC; PeekMessageA; Sleep and GetTickCount,
// with the user's keys for the program's clock; RegisterClassExA and the W
// forms.
//
// What the model checks beyond calls_fuzz.cpp's: counts of zero or less
// fail, PolylineTo and PolyBezierTo move the current position and the
// others leave it, CloseFigure closes only a figure being built in a path;
// a memory device context holds the shared default bitmap until another
// is selected, a bitmap goes into one memory device context at a time and
// cannot be deleted while it is in one, a bitmap made compatible with a
// memory context that holds the default one is monochrome; BitBlt copies,
// blackens or whitens exactly the pixels its rules say and fails for other
// operations; GetDC hands out the window's own context and ReleaseDC takes
// only that one back; PeekMessageA hands out what GetMessageA would, in its
// order, and leaves it with PM_NOREMOVE, and no timer message while the
// user holds the program's clock; Sleep moves the virtual clock on by its
// time exactly; a W form's texts arrive in Windows-1250, those
// without a byte there as '?', and RegisterClassExA wants the right cbSize.
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "box_keeping_backend.h"
#include "calls_model.h"
#include "gdi32/bitmap.h"
#include "gdi32/gdi_state.h"
#include "user32/user_clock.h"

namespace calls_fuzz {
namespace {

constexpr int kMaxPoints = 16;
// A bitmap costs its pixels' memory: a few small ones per input.
constexpr int kMaxBitmaps = 6;

// --- Counts and points. ---

int readSignedCount(fuzz::Input& in) {
    switch (in.below(8)) {
        case 0:
            return -static_cast<int>(in.below(3));
        case 1:
            return INT_MIN;
        default:
            return static_cast<int>(in.below(kMaxPoints + 1));
    }
}

// `count` points (at most kMaxPoints are read; a count beyond the array is
// never passed).
std::vector<POINT> readPoints(fuzz::Input& in, long count) {
    std::vector<POINT> points(kMaxPoints);
    for (long i = 0; i < std::min<long>(count, kMaxPoints); ++i)
        points[static_cast<std::size_t>(i)] = POINT{in.coordinate(), in.coordinate()};
    return points;
}

const POINT* orNull(fuzz::Input& in, const std::vector<POINT>& points) {
    return in.below(8) == 0 ? nullptr : points.data();
}

// What a call that builds a path does to the model's figure when it adds
// `added` points to the figure being built (starting one at the current
// position when there is none).
void extendFigure(DcModel& context, std::size_t added) {
    context.figurePoints = (context.figurePoints ? context.figurePoints : 1) + added;
}

bool building(const DcModel* context) {
    return context && context->path == DcModel::Path::Building;
}

// --- Lines and shapes. ---

void callPolyline(Model& m, bool polygon) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const int count = readSignedCount(in);
    const std::vector<POINT> points = readPoints(in, count);
    const POINT* given = orNull(in, points);
    DcModel* context = m.liveDc(dc);
    const POINT before = context ? context->position : POINT{};
    const BOOL result = drawChecked(
        m, dc, [&] { return polygon ? Polygon(dc, given, count) : Polyline(dc, given, count); });
    const char* name = polygon ? "Polygon" : "Polyline";
    if (m.fails(polygon ? Operation::Polygon : Operation::Polyline) || !context || !given ||
        count <= 0) {
        check(result == FALSE, name);
        return;
    }
    // One point makes no line; whether it fails is the layer's choice.
    if (count >= 2) check(result != FALSE, name);
    check(context->position.x == before.x && context->position.y == before.y,
          "Polyline or Polygon moved the current position");
    if (result && building(context))
        context->figurePoints = polygon ? 0 : static_cast<std::size_t>(count);
}

void callPolylineTo(Model& m, bool curves) {
    fuzz::Input& in = *m.in;
    if (curves) {
        if (m.curveCalls >= kMaxCurveCalls) return;
        ++m.curveCalls;
    }
    const HDC dc = pickDc(m);
    const DWORD count = in.below(kMaxPoints + 1);
    const std::vector<POINT> points = readPoints(in, count);
    const POINT* given = orNull(in, points);
    DcModel* context = m.liveDc(dc);
    const BOOL result = drawChecked(m, dc, [&] {
        return curves ? PolyBezierTo(dc, given, count) : PolylineTo(dc, given, count);
    });
    const bool expected = !m.fails(curves ? Operation::PolyBezierTo : Operation::PolylineTo) &&
                          context && given && count > 0 && (!curves || count % 3 == 0);
    check((result != FALSE) == expected, curves ? "PolyBezierTo" : "PolylineTo");
    if (!result) return;
    const bool inPath = building(context);
    context->position = points[count - 1];
    // Each curve adds at least its end point.
    if (inPath) extendFigure(*context, curves ? count / 3 : count);
}

void callCloseFigure(Model& m) {
    const HDC dc = pickDc(m);
    DcModel* context = m.liveDc(dc);
    const bool expected =
        !m.fails(Operation::CloseFigure) && building(context) && context->figurePoints >= 2;
    check((CloseFigure(dc) != FALSE) == expected, "CloseFigure");
    if (expected) context->figurePoints = 0;
}

void callRectangleOrEllipse(Model& m) {
    fuzz::Input& in = *m.in;
    const bool ellipse = in.flag();
    // An ellipse billions of pixels across flattens into many segments.
    if (ellipse) {
        if (m.curveCalls >= kMaxCurveCalls) return;
        ++m.curveCalls;
    }
    const HDC dc = pickDc(m);
    const RECT r = readRect(in);
    DcModel* context = m.liveDc(dc);
    const POINT before = context ? context->position : POINT{};
    const BOOL result = drawChecked(m, dc, [&] {
        return ellipse ? Ellipse(dc, r.left, r.top, r.right, r.bottom)
                       : Rectangle(dc, r.left, r.top, r.right, r.bottom);
    });
    const bool expected = !m.fails(ellipse ? Operation::Ellipse : Operation::Rectangle) && context;
    check((result != FALSE) == expected, ellipse ? "Ellipse" : "Rectangle");
    if (!result) return;
    check(context->position.x == before.x && context->position.y == before.y,
          "Rectangle or Ellipse moved the current position");
    // In a path a box of some size is a closed figure of its own.
    const bool empty = r.right == r.left || r.bottom == r.top;
    if (building(context) && !empty) context->figurePoints = 0;
}

// --- Memory device contexts, bitmaps and BitBlt. ---

// Bitmaps are picked among the objects, and sometimes made up: handles of
// the bitmaps' kind with small indexes from the second on (the first is the
// default bitmap, which the model knows only once a memory context has
// shown it).
HGDIOBJ pickBitmap(Model& m) {
    fuzz::Input& in = *m.in;
    if (in.below(4) == 0)
        return platform::makeHandle<HGDIOBJ>(platform::HandleKind::Bitmap, 2 + in.below(10));
    return pickObject(m);
}

void learnDefaultBitmap(Model& m, HGDIOBJ bitmap) {
    if (m.defaultBitmap) {
        check(bitmap == m.defaultBitmap, "a new memory device context holds another bitmap");
        return;
    }
    check(bitmap && !m.liveObject(bitmap),
          "a new memory device context holds a bitmap of the program's");
    m.addObject(bitmap, ObjectModel::Kind::Bitmap, true).monochrome = true;
    m.defaultBitmap = bitmap;
}

void callCreateCompatibleDC(Model& m) {
    const HDC like = m.in->below(4) == 0 ? nullptr : pickDc(m);
    const HDC dc = CreateCompatibleDC(like);
    if (m.fails(Operation::CreateCompatibleDC) || (like && !m.liveDc(like))) {
        check(dc == nullptr, "CreateCompatibleDC of an invalid device context, or made to fail");
        return;
    }
    check(dc != nullptr && !m.liveDc(dc), "CreateCompatibleDC gave no new device context");
    const platform::gdi::DeviceContext* made = platform::gdi::findDeviceContext(dc);
    check(made != nullptr, "CreateCompatibleDC gave a handle the layer does not know");
    learnDefaultBitmap(m, made->bitmap);
    DcModel fresh{};
    fresh.window = nullptr;
    fresh.pen = m.stock[BLACK_PEN];
    fresh.brush = m.stock[WHITE_BRUSH];
    fresh.bitmap = m.defaultBitmap;
    m.dcs[dc] = fresh;
    m.allDcs.push_back(dc);
}

void callCreateCompatibleBitmap(Model& m) {
    fuzz::Input& in = *m.in;
    if (m.bitmapsMade >= kMaxBitmaps) return;
    ++m.bitmapsMade;
    const HDC dc = pickDc(m);
    // Small sizes, a zero (which gives one pixel), negative ones, and sizes
    // no memory holds.
    static constexpr int kSides[] = {0, 1, 2, 7, 64, 333, -1, INT_MIN, 1 << 16, INT_MAX};
    const auto side = [&] {
        return in.flag() ? static_cast<int>(in.below(300)) : kSides[in.below(10)];
    };
    const int cx = side();
    const int cy = side();
    const DcModel* context = m.liveDc(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
    if (m.fails(Operation::CreateCompatibleBitmap) || !context || cx < 0 || cy < 0) {
        check(bitmap == nullptr,
              "CreateCompatibleBitmap of an invalid device context or a "
              "negative size, or made to fail");
        return;
    }
    const bool small = std::int64_t{cx} * cy <= 400 * 400;
    if (small) check(bitmap != nullptr, "CreateCompatibleBitmap failed");
    if (!bitmap) return;
    m.addObject(bitmap, ObjectModel::Kind::Bitmap, false).monochrome =
        !context->window && context->bitmap == m.defaultBitmap;
}

void callDeleteDC(Model& m) {
    const HDC dc = pickDc(m);
    const DcModel* context = m.liveDc(dc);
    // A window's own device context is the window's to end.
    const bool expected = !m.fails(Operation::DeleteDC) && context && !context->window;
    check((DeleteDC(dc) != FALSE) == expected, "DeleteDC");
    // Its selections go with it, so that they can be deleted.
    if (expected) m.dcs.erase(dc);
}

// The pixels a device context draws into, when it is live and small
// enough to copy.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<raster::Pixel> data;

    raster::Pixel at(std::int64_t x, std::int64_t y) const {
        return data[static_cast<std::size_t>(y * width + x)];
    }
};

std::optional<Pixels> pixelsOf(HDC dc) {
    platform::gdi::DeviceContext* context = platform::gdi::findDeviceContext(dc);
    if (!context) return std::nullopt;
    const raster::Canvas canvas = context->target->canvas();
    if (static_cast<long>(canvas.width) * canvas.height > kMaxCheckedPixels) return std::nullopt;
    Pixels pixels{canvas.width, canvas.height, {}};
    for (int y = 0; y < canvas.height; ++y)
        pixels.data.insert(pixels.data.end(), canvas.row(y), canvas.row(y) + canvas.width);
    return pixels;
}

bool monochrome(Model& m, const DcModel& context) {
    const ObjectModel* bitmap = context.window ? nullptr : m.liveObject(context.bitmap);
    return bitmap && bitmap->monochrome;
}

struct Blit {
    int x, y, cx, cy;
    int x1, y1;
    DWORD rop;
};

// The destination as the rules say it must be after the blit: inside the
// rectangle, the paint's clip and the destination, the source's pixel (if
// the source has one there; from a monochrome bitmap white stays white and
// every other colour is black), black or white; everything else as it was.
void checkBlit(const Blit& b, const Pixels& before, const Pixels& after,
               const std::optional<Pixels>& source, bool monochromeSource,
               const std::optional<RECT>& clip) {
    for (int py = 0; py < before.height; ++py) {
        for (int px = 0; px < before.width; ++px) {
            raster::Pixel expected = before.at(px, py);
            const bool inside = px >= b.x && px < std::int64_t{b.x} + b.cx && py >= b.y &&
                                py < std::int64_t{b.y} + b.cy &&
                                (!clip || (px >= clip->left && px < clip->right &&
                                           py >= clip->top && py < clip->bottom));
            if (inside && b.rop == BLACKNESS) expected = 0x000000;
            if (inside && b.rop == WHITENESS) expected = 0xFFFFFF;
            if (inside && b.rop == SRCCOPY) {
                const std::int64_t sx = std::int64_t{px} + b.x1 - b.x;
                const std::int64_t sy = std::int64_t{py} + b.y1 - b.y;
                if (sx >= 0 && sx < source->width && sy >= 0 && sy < source->height) {
                    expected = source->at(sx, sy);
                    if (monochromeSource) expected = expected == 0xFFFFFF ? 0xFFFFFF : 0;
                }
            }
            check(after.at(px, py) == expected, "BitBlt left a pixel other than its rules say");
        }
    }
}

void callBitBlt(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const HDC from = in.below(4) == 0 ? dc : pickDc(m);
    static constexpr DWORD kOperations[] = {SRCCOPY,    SRCCOPY,    BLACKNESS, WHITENESS,
                                            0x00EE0086, 0x00F00021, 0};
    const DWORD rop = in.below(8) == 0 ? in.u32() : kOperations[in.below(7)];
    const Blit b{in.coordinate(),
                 in.coordinate(),
                 in.coordinate(),
                 in.coordinate(),
                 in.coordinate(),
                 in.coordinate(),
                 rop};
    const DcModel* target = m.liveDc(dc);
    const DcModel* source = m.liveDc(from);
    const bool fill = rop == BLACKNESS || rop == WHITENESS;
    const bool expected =
        !m.fails(Operation::BitBlt) && target && (fill || (rop == SRCCOPY && source));
    // A monochrome bitmap may keep its pixels in any colour, so only other
    // destinations are held to the exact picture.
    const std::optional<Pixels> before =
        expected && !monochrome(m, *target) ? pixelsOf(dc) : std::nullopt;
    const std::optional<Pixels> sourceBefore =
        before && !fill ? pixelsOf(from) : std::optional<Pixels>{};
    const std::optional<RECT> clip = target ? target->clip : std::nullopt;
    const bool monochromeSource = source && monochrome(m, *source);
    const BOOL result =
        drawChecked(m, dc, [&] { return BitBlt(dc, b.x, b.y, b.cx, b.cy, from, b.x1, b.y1, rop); });
    check((result != FALSE) == expected, "BitBlt");
    if (!before || (!fill && !sourceBefore)) return;
    const std::optional<Pixels> after = pixelsOf(dc);
    if (after && after->width == before->width && after->height == before->height)
        checkBlit(b, *before, *after, sourceBefore, monochromeSource, clip);
}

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

}  // namespace

void actStudentCall(Model& m) {
    switch (m.in->below(22)) {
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
        default:
            return callMessageBoxW(m);
    }
}

}  // namespace calls_fuzz

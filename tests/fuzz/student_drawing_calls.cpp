// The drawing calls students' programs make beyond the reference
// programs', as operations of calls_fuzz (student_calls.cpp picks them):
// Polyline, PolylineTo, Polygon, PolyBezierTo, CloseFigure, Rectangle and
// Ellipse; memory device contexts, their bitmaps and BitBlt.
//
// What the model checks beyond calls_fuzz.cpp's: counts of zero or less
// fail, PolylineTo and PolyBezierTo move the current position and the
// others leave it, CloseFigure closes only a figure being built in a path;
// a memory device context holds the shared default bitmap until another
// is selected, a bitmap goes into one memory device context at a time and
// cannot be deleted while it is in one, a bitmap made compatible with a
// memory context that holds the default one is monochrome; BitBlt copies,
// blackens or whitens exactly the pixels its rules say and fails for other
// operations.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "calls_model.h"
#include "gdi32/bitmap.h"
#include "gdi32/gdi_state.h"
#include "student_calls.h"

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

}  // namespace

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

namespace {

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

}  // namespace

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
namespace {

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

// Its rectangle and source point in device pixels, the origins added: the
// pixels checked are the device's.
struct Blit {
    std::int64_t x, y, cx, cy;
    std::int64_t x1, y1;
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
            const bool inside = px >= b.x && px < b.x + b.cx && py >= b.y && py < b.y + b.cy &&
                                (!clip || (px >= clip->left && px < clip->right &&
                                           py >= clip->top && py < clip->bottom));
            if (inside && b.rop == BLACKNESS) expected = 0x000000;
            if (inside && b.rop == WHITENESS) expected = 0xFFFFFF;
            if (inside && b.rop == SRCCOPY) {
                const std::int64_t sx = px + b.x1 - b.x;
                const std::int64_t sy = py + b.y1 - b.y;
                if (sx >= 0 && sx < source->width && sy >= 0 && sy < source->height) {
                    expected = source->at(sx, sy);
                    if (monochromeSource) expected = expected == 0xFFFFFF ? 0xFFFFFF : 0;
                }
            }
            check(after.at(px, py) == expected, "BitBlt left a pixel other than its rules say");
        }
    }
}

}  // namespace

void callBitBlt(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    const HDC from = in.below(4) == 0 ? dc : pickDc(m);
    static constexpr DWORD kOperations[] = {SRCCOPY,    SRCCOPY,    BLACKNESS, WHITENESS,
                                            0x00EE0086, 0x00F00021, 0};
    const DWORD rop = in.below(8) == 0 ? in.u32() : kOperations[in.below(7)];
    const int x = in.coordinate(), y = in.coordinate(), cx = in.coordinate(), cy = in.coordinate(),
              x1 = in.coordinate(), y1 = in.coordinate();
    const DcModel* target = m.liveDc(dc);
    const DcModel* source = m.liveDc(from);
    const POINT to = target ? target->origin : POINT{};
    const POINT at = source ? source->origin : POINT{};
    const Blit b{std::int64_t{x} + to.x,  std::int64_t{y} + to.y,  cx, cy,
                 std::int64_t{x1} + at.x, std::int64_t{y1} + at.y, rop};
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
        drawChecked(m, dc, [&] { return BitBlt(dc, x, y, cx, cy, from, x1, y1, rop); });
    check((result != FALSE) == expected, "BitBlt");
    if (!before || (!fill && !sourceBefore)) return;
    const std::optional<Pixels> after = pixelsOf(dc);
    if (after && after->width == before->width && after->height == before->height)
        checkBlit(b, *before, *after, sourceBefore, monochromeSource, clip);
}

// Text is never drawn: the pixels stay as they were, everywhere.
void callText(Model& m) {
    fuzz::Input& in = *m.in;
    const HDC dc = pickDc(m);
    static constexpr const char* kTexts[] = {"", "angle", "two\nlines", "\xB9\r\n", nullptr};
    const char* text = kTexts[in.below(5)];
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    const int count = in.flag() ? length : static_cast<int>(in.below(4)) - 2;
    const bool draw = in.flag();
    const std::optional<Pixels> before = pixelsOf(dc);
    const int nested = m.nestedActions;
    if (draw) {
        RECT r = readRect(in);
        const UINT format = in.u32();
        const int height = DrawTextA(dc, text, count, &r, format);
        const bool expected = !m.fails(Operation::DrawTextA) && m.liveDc(dc) && text && count >= -1;
        check((height > 0) == expected && height % 16 == 0, "DrawTextA's height");
    } else {
        const BOOL done = TextOutA(dc, in.coordinate(), in.coordinate(), text, count);
        const bool expected =
            !m.fails(Operation::TextOutA) && m.liveDc(dc) && count >= 0 && (text || count == 0);
        check((done != FALSE) == expected, "TextOutA");
    }
    const std::optional<Pixels> after = pixelsOf(dc);
    if (before && after && m.nestedActions == nested)
        check(before->data == after->data, "text changed the pixels");
}

}  // namespace calls_fuzz

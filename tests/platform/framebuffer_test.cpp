// The framebuffer across resizes: the pixels both sizes share are kept and
// new ones are white, whether the buffer grows, shrinks a little, or shrinks
// enough for its memory to go back to the system. And the part it reports
// changed at each present: a screen that takes only that part must show
// every frame exactly, whatever drew it.
#include "gdi32/framebuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forwarding_backend.h"
#include "platform_fixture.h"

namespace platform {
namespace {

constexpr raster::Pixel kWhite = 0xFFFFFF;

// Every pixel gets a value of its own, from its place and the round.
void paintAll(Framebuffer& framebuffer, raster::Pixel round) {
    const raster::Canvas canvas = framebuffer.canvas();
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) canvas.row(y)[x] = round << 20 | y << 10 | x;
}

// Memory from a source, as a backend hands it out: filled with rubbish,
// and none at all for a width of 50 (as a segment too large is refused),
// where the framebuffer goes back to the heap.
class RubbishSource {
  public:
    PixelSource source() {
        return [this](int width, int height) -> std::unique_ptr<PixelMemory> {
            last_ = nullptr;
            if (width == 50) return nullptr;
            auto memory = std::make_unique<Rubbish>(static_cast<std::size_t>(width) * height);
            last_ = memory->pixels();
            return memory;
        };
    }
    // The memory handed out last, or null when the last was refused.
    const raster::Pixel* last() const { return last_; }

  private:
    class Rubbish final : public PixelMemory {
      public:
        explicit Rubbish(std::size_t count) : pixels_(count, 0xDEADBEEF) {}
        raster::Pixel* pixels() override { return pixels_.data(); }

      private:
        std::vector<raster::Pixel> pixels_;
    };
    const raster::Pixel* last_ = nullptr;
};

TEST(Framebuffer, AResizeKeepsTheSharedPixelsAndWhitensTheRest) {
    struct Size {
        int width, height;
    };
    // Growing, shrinking by a pixel, to less than half (memory given back),
    // to nothing in one direction, and back up from there.
    const Size sizes[] = {{300, 200}, {299, 200}, {300, 210}, {40, 30},  {0, 30},
                          {50, 40},   {50, 0},    {120, 90},  {10, 400}, {600, 5}};
    for (const bool fromSource : {false, true}) {
        SCOPED_TRACE(fromSource ? "memory from a source" : "memory from the heap");
        Framebuffer framebuffer;
        RubbishSource source;
        if (fromSource) framebuffer.usePixelsFrom(source.source());
        raster::Pixel round = 0;
        for (const Size size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            const int oldWidth = framebuffer.width();
            const int oldHeight = framebuffer.height();
            framebuffer.resize(size.width, size.height);
            ASSERT_EQ(framebuffer.width(), size.width);
            ASSERT_EQ(framebuffer.height(), size.height);
            const raster::Canvas canvas = framebuffer.canvas();
            if (fromSource && size.width * size.height > 0 && source.last()) {
                EXPECT_EQ(canvas.pixels, source.last());
            }
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const bool shared = x < oldWidth && y < oldHeight;
                    const raster::Pixel expected =
                        shared ? (round << 20 | static_cast<raster::Pixel>(y) << 10 | x) : kWhite;
                    ASSERT_EQ(canvas.row(y)[x], expected) << x << ", " << y;
                }
            }
            paintAll(framebuffer, ++round);
        }
    }
}

// Memory from a source given after the first resize, as the window's is:
// the pixels move into it as they are, and since no present has shown
// that memory yet, views of the old one are stale and all of it counts as
// changed.
TEST(Framebuffer, PixelsMovedIntoASourcesMemoryStayAndCountAsChanged) {
    Framebuffer framebuffer;
    framebuffer.resize(64, 48);
    framebuffer.fillAll(kWhite);
    paintAll(framebuffer, 3);
    static_cast<void>(framebuffer.takeChanged());
    const std::uint64_t generation = framebuffer.generation();
    RubbishSource source;
    framebuffer.usePixelsFrom(source.source());
    const raster::Canvas canvas = framebuffer.canvas();
    ASSERT_EQ(canvas.pixels, source.last());
    EXPECT_NE(framebuffer.generation(), generation);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(canvas.row(y)[x], 3u << 20 | static_cast<raster::Pixel>(y) << 10 | x)
                << x << ", " << y;
    const raster::Canvas changed = framebuffer.takeChanged();
    EXPECT_EQ(changed.width, 64);
    EXPECT_EQ(changed.height, 48);
}

// A screen as a backend that trusts the changed part would keep it: the
// whole frame when its size is new, only the changed part otherwise. At
// each present it checks that it then shows the frame.
class PartialScreen final : public testing_support::ForwardingBackend {
  public:
    PartialScreen() : ForwardingBackend(createHeadlessBackend(true)) {}

    void present(raster::Canvas frame, raster::Canvas changed) override {
        ForwardingBackend::present(frame, changed);
        if (frame.width != width_ || frame.height != height_) {
            width_ = frame.width;
            height_ = frame.height;
            screen_.assign(static_cast<std::size_t>(width_) * height_, 0x123456);
            changed = frame;
        }
        ASSERT_GE(changed.left, 0);
        ASSERT_GE(changed.top, 0);
        ASSERT_LE(changed.right(), width_);
        ASSERT_LE(changed.bottom(), height_);
        for (int y = changed.top; y < changed.bottom(); ++y)
            for (int x = changed.left; x < changed.right(); ++x) at(x, y) = frame.row(y)[x];
        if (changed.width * changed.height < width_ * height_) ++partial_;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != frame.row(y)[x]) {
                    ADD_FAILURE() << "stale pixel at " << x << ", " << y << " outside the part "
                                  << changed.left << ", " << changed.top << " - " << changed.right()
                                  << ", " << changed.bottom();
                    return;
                }
    }

    int partialPresents() const { return partial_; }

  private:
    raster::Pixel& at(int x, int y) { return screen_[static_cast<std::size_t>(y) * width_ + x]; }

    std::vector<raster::Pixel> screen_;
    int width_ = -1;
    int height_ = -1;
    int partial_ = 0;
};

void drawLine(HDC dc, int width, COLORREF colour, POINT from, POINT to) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    DeleteObject(SelectObject(dc, old));
}

void fillWith(HDC dc, RECT rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void strokeAndFillCurve(HDC dc) {
    const POINT points[] = {{20, 150}, {80, 60}, {140, 240}, {200, 150}};
    BeginPath(dc);
    PolyBezier(dc, points, 4);
    EndPath(dc);
    StrokeAndFillPath(dc);
}

class ChangedPart : public test::PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        auto screen = std::make_unique<PartialScreen>();
        screen_ = screen.get();
        desktop().backend = std::move(screen);
    }

    PartialScreen* screen_ = nullptr;
};

// One paint after another, each drawing something the one before did not,
// with or without the erase, over the whole client area or part of it.
TEST_F(ChangedPart, AScreenThatTakesOnlyThePartShowsEveryFrame) {
    enum class Draw { Nothing, Line, Fill, Curve };
    struct Step {
        const char* name;
        bool erase;
        RECT invalid;  // empty: the whole client area
        Draw draw;
        int penWidth;
        COLORREF colour;
        RECT at;  // a line from the top-left corner to the bottom-right one
    };
    const COLORREF white = RGB(255, 255, 255);
    const Step steps[] = {
        {"a thin line", true, {}, Draw::Line, 1, RGB(0, 0, 0), {10, 10, 60, 40}},
        {"a thin line far from it", false, {}, Draw::Line, 1, RGB(200, 0, 0), {250, 180, 251, 181}},
        {"a wide line at the edge", false, {}, Draw::Line, 9, RGB(0, 90, 0), {0, 100, 0, 150}},
        {"the erase alone", true, {}, Draw::Nothing, 0, 0, {}},
        {"a line to fill over", false, {}, Draw::Line, 3, RGB(0, 0, 200), {100, 20, 140, 20}},
        {"a fill in the class colour over it", false, {}, Draw::Fill, 0, white, {90, 0, 150, 40}},
        {"a fill in another colour", false, {}, Draw::Fill, 0, RGB(9, 9, 9), {200, 30, 230, 60}},
        {"a curve, stroked and filled", true, {}, Draw::Curve, 0, 0, {}},
        {"a paint of part of it", true, {150, 100, 220, 160}, Draw::Line, 1, 0, {0, 0, 299, 199}},
        {"a whole fill in another colour", false, {}, Draw::Fill, 0, 0, {0, 0, 1000, 1000}},
        {"a line after it", false, {}, Draw::Line, 1, white, {5, 5, 6, 6}},
        {"the erase back to the class colour", true, {}, Draw::Nothing, 0, 0, {}},
        {"a line reaching far out", false, {}, Draw::Line, 1, 0, {-100000, 50, 100000, 51}},
    };
    HWND window = createPaintedWindow(316, 239);
    ASSERT_EQ(windowOf(window).client, (ClientSize{300, 200}));
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (round ? ", after a resize" : ""));
            const bool whole = step.invalid.right == step.invalid.left;
            InvalidateRect(window, whole ? nullptr : &step.invalid, step.erase);
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(window, &ps);
            const RECT& at = step.at;
            switch (step.draw) {
                case Draw::Nothing:
                    break;
                case Draw::Line:
                    drawLine(dc, step.penWidth, step.colour, {at.left, at.top},
                             {at.right, at.bottom});
                    break;
                case Draw::Fill:
                    fillWith(dc, at, step.colour);
                    break;
                case Draw::Curve:
                    strokeAndFillCurve(dc);
                    break;
            }
            EndPaint(window, &ps);
        }
        BackendEvent resized;
        resized.kind = BackendEvent::Kind::Resized;
        resized.size = {260, 210};
        handleBackendEvent(resized);
        UpdateWindow(window);
    }
    // Most of the steps change little, and their presents say so.
    EXPECT_GE(screen_->partialPresents(), 12);
}

}  // namespace
}  // namespace platform

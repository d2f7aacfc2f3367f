// The pixels of one window's client area, owned by the window and drawn
// into through its device context.
//
// It also keeps what it knows of them, so that the erase that starts every
// frame costs only what the frame before changed: since the last fill of
// the whole buffer with one colour, every pixel outside the box that
// drawing has reached since still has that colour. The box only ever
// grows until the next whole fill, so what it leaves out is always plain.
//
// From the same knowledge it says which part may have changed since it was
// last asked (takeChanged), so that a present can put only that part on
// the screen. Between two questions pixels change only where the whole
// fills in between filled (each the drawn box before it) and in the drawn
// box as it is at the second question, which holds everything drawn since
// the last whole fill or, with none in between, since before the first
// question. So only the whole fills add boxes up, and drawing costs
// nothing more than it did. The answer is conservative: the drawn box
// still holds what was drawn before the first question. Where the plain
// colour is unknown drawing is not followed, and then everything counts
// as changed, as it does after a resize and after a whole fill in a colour
// other than the plain one.
//
// One-pixel lines may wait in a queue (queueLine) and are drawn before
// anything reads or changes the pixels. A view taken with canvas() holds
// the lines queued until then; ask for it again after drawing more.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "backend/pixel_memory.h"
#include "core/freed_memory.h"
#include "raster/canvas.h"
#include "raster/line.h"

namespace platform {

class Framebuffer {
  public:
    int width() const { return width_; }
    int height() const { return height_; }
    // Changes with every resize, so that views of the pixels can tell they
    // are stale.
    std::uint64_t generation() const { return generation_; }

    // The pixels, with every queued line drawn (see queueLine).
    raster::Canvas canvas() {
        drawQueuedLines();
        return wholeView();
    }

    // A new size keeps the pixels both sizes share; new ones are white,
    // until the erase that follows every resize. Either size may be empty
    // in one direction only (0 x 5): then no pixel is shared. The pixels
    // get memory of their own size each time, and once the window has
    // shrunk to less than half of the largest size since the last time,
    // the memory freed goes back to the system (a drag shrinks it a little
    // at a time, so a single step says little).
    void resize(int width, int height) {
        if (width == width_ && height == height_) return;
        drawQueuedLines();
        replacePixels(width, height);
        width_ = width;
        height_ = height;
        ++generation_;
        plain_.reset();
        columnMarks_.assign(static_cast<std::size_t>(width), 0);
        rowMarks_.assign(static_cast<std::size_t>(height), 0);
        marked_ = false;
        wholeChanged_ = true;
        largest_ = std::max(largest_, count_);
        if (count_ < largest_ / 2) {
            returnFreedMemory();
            largest_ = count_;
        }
    }

    // From now on the pixels take their memory from `source` where it gives
    // any, the heap otherwise; the pixels there are moved into it at once.
    // They are the same pixels, but in memory that no present has shown
    // yet, so all of them count as changed.
    void usePixelsFrom(PixelSource source) {
        drawQueuedLines();
        source_ = std::move(source);
        if (count_ == 0) return;
        replacePixels(width_, height_);
        ++generation_;
        wholeChanged_ = true;
    }

    // Puts back a picture of this size kept from before (`pixels`, rows top
    // to bottom, as canvas() has them): nothing is known of its colours, so
    // all of it counts as changed. Pixels of another count are ignored.
    void putPixels(std::span<const raster::Pixel> pixels) {
        drawQueuedLines();
        if (pixels.size() != count_) return;
        std::copy(pixels.begin(), pixels.end(), pixels_);
        plain_.reset();
        drawn_ = Box{};
        wholeChanged_ = true;
    }

    // Fills every pixel with `colour`, touching only the drawn box when the
    // rest is known to have that colour already.
    void fillAll(raster::Pixel colour) {
        foldLineMarks();
        const raster::Canvas all = canvas();
        if (plain_ == colour) {
            raster::fillRect(all, drawn_.left, drawn_.top, drawn_.right, drawn_.bottom, colour);
            addDrawnToChanged();
        } else {
            raster::fillRect(all, 0, 0, width_, height_, colour);
            wholeChanged_ = true;
        }
        plain_ = colour;
        drawn_ = Box{};
    }

    // Drawing may have changed the pixels of the half-open box [left, right)
    // x [top, bottom), given in client coordinates, which may lie anywhere a
    // 32-bit coordinate and a pen's reach take them, and clamped here.
    void noteDrawn(std::int64_t boxLeft, std::int64_t boxTop, std::int64_t boxRight,
                   std::int64_t boxBottom) {
        if (!plain_) return;
        const int left = static_cast<int>(std::clamp<std::int64_t>(boxLeft, 0, width_));
        const int top = static_cast<int>(std::clamp<std::int64_t>(boxTop, 0, height_));
        const int right = static_cast<int>(std::clamp<std::int64_t>(boxRight, 0, width_));
        const int bottom = static_cast<int>(std::clamp<std::int64_t>(boxBottom, 0, height_));
        drawn_.include(Box{left, top, right, bottom});
    }

    // A one-pixel line with both ends inside the buffer, to be drawn in
    // `colour`. Such lines are queued and drawn together, so that the
    // program's own arithmetic between two of them runs on instead of
    // waiting for the drawing: before anything reads or changes the pixels
    // (canvas(), fillAll, resize, takeChanged, and a device context's
    // drawingCanvas), before a line of another colour and when kMaxQueued
    // are waiting. The line's box is noted at once. A line with both ends
    // inside a part of the buffer lies inside that part, so a line clipped
    // to a view is drawn into the whole buffer with the same pixels.
    void queueLine(raster::Pixel colour, raster::IntPoint from, raster::IntPoint to) {
        // Empty or full, in one comparison.
        if (queuedCount_ - 1 >= kMaxQueued - 1 || colour != queueColour_) [[unlikely]] {
            startQueue(colour, from, to);
            return;
        }
        queued_[queuedCount_++] = {from, to};
        noteLineDrawn(from.x, from.y, to.x, to.y);
    }

    void drawQueuedLines() {
        if (queuedCount_ == 0) return;
        raster::drawLinesInside(wholeView(), queued_.get(), queuedCount_, queueColour_);
        queuedCount_ = 0;
    }

    // A fill of part of the buffer with `colour`: plain pixels stay plain
    // when it is their colour.
    void noteFilled(int left, int top, int right, int bottom, raster::Pixel colour) {
        if (plain_ != colour) noteDrawn(left, top, right, bottom);
    }

    // The part of the buffer whose pixels may differ from what they were
    // when this was last asked (or since the last resize), as a view of
    // the buffer, possibly empty; the next question is answered from here.
    raster::Canvas takeChanged() {
        foldLineMarks();
        const raster::Canvas all = canvas();
        if (wholeChanged_ || !plain_) {
            wholeChanged_ = false;
            changed_ = Box{};
            return all;
        }
        addDrawnToChanged();
        const raster::Canvas changed =
            raster::subCanvas(all, changed_.left, changed_.top, changed_.right, changed_.bottom);
        changed_ = Box{};
        return changed;
    }

  private:
    // Enough lines for a grid frame or two, few enough to stay in the cache.
    static constexpr std::size_t kMaxQueued = 8192;

    raster::Canvas wholeView() { return {pixels_, width_, height_, width_}; }

    // The queue's first line, after the lines waiting before it are drawn.
    // Out of line, so that queueLine stays a few stores.
    [[gnu::noinline]] void startQueue(raster::Pixel colour, raster::IntPoint from,
                                      raster::IntPoint to) {
        drawQueuedLines();
        if (!queued_) queued_ = std::make_unique<raster::LineSegment[]>(kMaxQueued);
        queueColour_ = colour;
        queued_[0] = {from, to};
        queuedCount_ = 1;
        noteLineDrawn(from.x, from.y, to.x, to.y);
    }

    // New memory of `width` x `height` pixels takes the place of the old,
    // with the pixels both sizes share and white everywhere else.
    void replacePixels(int width, int height) {
        const std::size_t count = static_cast<std::size_t>(width) * height;
        std::unique_ptr<PixelMemory> memory;
        if (count > 0 && source_) memory = source_(width, height);
        if (count > 0 && !memory) memory = std::make_unique<HeapPixels>(count);
        raster::Pixel* const pixels = memory ? memory->pixels() : nullptr;
        std::fill_n(pixels, count, raster::Pixel{0xFFFFFF});
        const int sharedWidth = std::min(width, width_);
        if (sharedWidth > 0)
            for (int y = 0; y < std::min(height, height_); ++y)
                std::copy_n(pixels_ + static_cast<std::size_t>(y) * width_, sharedWidth,
                            pixels + static_cast<std::size_t>(y) * width);
        memory_ = std::move(memory);
        pixels_ = pixels;
        count_ = count;
    }

    // A half-open box [left, right) x [top, bottom) of the buffer; empty
    // when left >= right or top >= bottom.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;

        bool empty() const { return left >= right || top >= bottom; }
        // Grows to hold `other` too.
        void include(const Box& other) {
            if (other.empty()) return;
            if (empty()) {
                *this = other;
                return;
            }
            left = std::min(left, other.left);
            top = std::min(top, other.top);
            right = std::max(right, other.right);
            bottom = std::max(bottom, other.bottom);
        }
    };

    // A queued line changes pixels only inside its ends' box. It is noted
    // by marking its ends' rows and columns: stores alone, where growing the
    // box at once would make each of a grid's thousands of lines wait for
    // the one before it. The marks join the box before anything reads it.
    void noteLineDrawn(int x0, int y0, int x1, int y1) {
        // Both rows of marks are found before the first store, which could
        // otherwise (being bytes) have changed where the second one is.
        std::uint8_t* const columns = columnMarks_.data();
        std::uint8_t* const rows = rowMarks_.data();
        columns[x0] = 1;
        columns[x1] = 1;
        rows[y0] = 1;
        rows[y1] = 1;
        marked_ = true;
    }

    // The box from the first to the last marked row and column joins the
    // drawn box, and the marks are cleared.
    void foldLineMarks() {
        if (!marked_) return;
        marked_ = false;
        const auto firstMarked = [](const std::vector<std::uint8_t>& marks) {
            return static_cast<int>(std::find(marks.begin(), marks.end(), 1) - marks.begin());
        };
        const auto endOfMarked = [](const std::vector<std::uint8_t>& marks) {
            return static_cast<int>(marks.rend() - std::find(marks.rbegin(), marks.rend(), 1));
        };
        const int left = firstMarked(columnMarks_);
        const int right = endOfMarked(columnMarks_);
        const int top = firstMarked(rowMarks_);
        const int bottom = endOfMarked(rowMarks_);
        std::fill(columnMarks_.begin() + left, columnMarks_.begin() + right, 0);
        std::fill(rowMarks_.begin() + top, rowMarks_.begin() + bottom, 0);
        noteDrawn(left, top, right, bottom);
    }

    // Adds the drawn box to what has changed since the last answer.
    void addDrawnToChanged() { changed_.include(drawn_); }

    PixelSource source_;  // empty: the heap
    std::unique_ptr<PixelMemory> memory_;
    raster::Pixel* pixels_ = nullptr;  // memory_'s, null when there are none
    std::size_t count_ = 0;
    // Lines waiting to be drawn, all in queueColour_.
    std::unique_ptr<raster::LineSegment[]> queued_;  // kMaxQueued, from the first line
    std::size_t queuedCount_ = 0;
    raster::Pixel queueColour_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t generation_ = 1;
    std::optional<raster::Pixel> plain_;  // unknown until the first whole fill
    Box drawn_;
    // Rows and columns where lines noted by noteLineDrawn end, since the
    // marks last joined the drawn box; marked_ says whether there are any.
    std::vector<std::uint8_t> columnMarks_;
    std::vector<std::uint8_t> rowMarks_;
    bool marked_ = false;
    // Since takeChanged last answered: every pixel may have changed, or
    // else what the whole fills have changed lies in this box (empty when
    // left >= right).
    bool wholeChanged_ = true;
    Box changed_;
    std::size_t largest_ = 0;  // pixels, since memory was last given back
};

}  // namespace platform

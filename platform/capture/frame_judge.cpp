// The judgement walks both pictures once, row by row. At a pixel that
// differs it looks for the pixel's colour among the other picture's eight
// neighbours, and only when that fails in the ring two pixels away, so a
// line moved by a pixel costs a look or two a pixel. The amounts change
// only where the pictures differ: the colours seen there are counted, and
// only a colour whose count changed by more than the floor of the margin
// is counted over the whole reference.
#include "capture/frame_judge.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/output_file.h"
#include "core/signals.h"

namespace platform {
namespace {

// The mask that keeps red, green and blue. at() hands back the whole word with its top byte still
// on, so near(), countOf() and background() each apply this mask themselves before they compare or
// count.
constexpr raster::Pixel kColour = 0x00FFFFFFu;

// The pixel at (x, y) of a picture, the top byte left out; what lies
// beyond the picture is no colour at all (`beyond`).
struct Picture {
    raster::Canvas canvas;

    // Counts x and y from the picture's own corner and checks neither, so a place that may lie
    // beyond the edge has to pass inside() first.
    raster::Pixel at(int x, int y) const { return canvas.row(y + canvas.top)[x + canvas.left]; }
    // One unsigned comparison turns away both sides: x = -1 becomes 4294967295, which is no less
    // than the width.
    bool inside(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(canvas.width) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(canvas.height);
    }
    // Whether `colour` is at one of the places `offsets` names around (x,
    // y); a place beyond the edge may be any colour, so it counts.
    template <std::size_t N>
    bool near(raster::Pixel colour, int x, int y, const int (&offsets)[N][2]) const {
        for (const auto& [dx, dy] : offsets) {
            const int u = x + dx, v = y + dy;
            // The edge is tested before the pixel is read, so at() never gets a place outside. A
            // place beyond it ends the search with true: a differing pixel in the outermost row or
            // column is therefore never loose, and one a step further in never far, since the ring
            // reaches past the edge from there.
            if (!inside(u, v) || (at(u, v) & kColour) == colour) return true;
        }
        return false;
    }
};

// The centre is left out because near() is asked only where the two pictures already differ at
// that very place.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
// Only the outer ring of the 5 by 5 square: it is searched after kNeighbours has failed, so the
// inner places need no second look.
constexpr int kRing[16][2] = {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1},
                              {2, -1},  {-2, 0},  {2, 0},  {-2, 1}, {2, 1},  {-2, 2},
                              {-1, 2},  {0, 2},   {1, 2},  {2, 2}};

// The colours seen where the pictures differ, with the change of each
// one's amount: a few colours in a short list, more in a hash table.
class ColourChanges {
  public:
    // Takes masked colours only. Neighbouring pixels mostly repeat a colour, so the last one's
    // count is kept at hand; the starting value of lastColour_ has its top byte set and matches no
    // masked colour, so last_ is never followed while null.
    void add(raster::Pixel colour, long by) {
        if (colour == lastColour_) {
            *last_ += by;
            return;
        }
        for (auto& [c, n] : few_) {
            if (c == colour) {
                remember(colour, n);
                n += by;
                return;
            }
        }
        // A colour stays where it was first put, in the list or, once that holds 16, in the table.
        // None is in both, which lets sorted() join the two without adding counts up.
        if (few_.size() < kFew) {
            few_.push_back({colour, 0});
            remember(colour, few_.back().second);
            few_.back().second += by;
            return;
        }
        // A new colour starts at zero here. Growing an unordered_map does not move its elements,
        // so the pointer remember() keeps stays good.
        long& n = many_[colour];
        remember(colour, n);
        n += by;
    }
    // Orders by colour, so the result does not depend on the hash table's order. Colours whose
    // changes cancelled out are still listed, with 0.
    std::vector<std::pair<raster::Pixel, long>> sorted() const {
        std::vector<std::pair<raster::Pixel, long>> all(few_.begin(), few_.end());
        all.insert(all.end(), many_.begin(), many_.end());
        std::sort(all.begin(), all.end());
        return all;
    }

  private:
    static constexpr std::size_t kFew = 16;
    void remember(raster::Pixel colour, long& n) {
        lastColour_ = colour;
        last_ = &n;
    }
    // The room for all 16 entries is taken at the start: a push_back that moved the list would
    // leave last_ pointing at freed memory.
    std::vector<std::pair<raster::Pixel, long>> few_ = [] {
        std::vector<std::pair<raster::Pixel, long>> v;
        v.reserve(kFew);
        return v;
    }();
    std::unordered_map<raster::Pixel, long> many_;
    raster::Pixel lastColour_ = ~0u;  // no pixel's colour
    long* last_ = nullptr;
};

long countOf(const Picture& picture, raster::Pixel colour) {
    long n = 0;
    for (int y = 0; y < picture.canvas.height; ++y)
        for (int x = 0; x < picture.canvas.width; ++x) n += (picture.at(x, y) & kColour) == colour;
    return n;
}

// The commonest colour over every fourth row and column, the smallest of
// those equally common.
raster::Pixel background(const Picture& picture) {
    std::unordered_map<raster::Pixel, long> counts;
    // On a 784 x 561 picture this looks at 196 x 141 = 27636 pixels instead of 439824.
    for (int y = 0; y < picture.canvas.height; y += 4)
        for (int x = 0; x < picture.canvas.width; x += 4) ++counts[picture.at(x, y) & kColour];
    raster::Pixel best = 0;
    long most = -1;
    // The table's order is unspecified, so ties go to the smaller colour to give the same answer
    // each time. With no pixels at all the result stays 0.
    for (const auto& [colour, n] : counts)
        if (n > most || (n == most && colour < best)) best = colour, most = n;
    return best;
}

}  // namespace

FrameJudgement judgeFrames(raster::Canvas studentCanvas, raster::Canvas referenceCanvas,
                           const ToleranceMargins& margins) {
    FrameJudgement out;
    const Picture student{studentCanvas}, reference{referenceCanvas};
    out.studentWidth = studentCanvas.width;
    out.studentHeight = studentCanvas.height;
    out.referenceWidth = referenceCanvas.width;
    out.referenceHeight = referenceCanvas.height;
    // Pictures of two sizes are not compared at all; the counts stay zero and judgeLine() reports
    // only the sizes.
    if (studentCanvas.width != referenceCanvas.width ||
        studentCanvas.height != referenceCanvas.height) {
        out.sameSize = false;
        return out;
    }
    ColourChanges changes;
    bool firstLooseSeen = false;
    int looseX = 0, looseY = 0;
    bool firstFarSeen = false;
    for (int y = 0; y < studentCanvas.height; ++y) {
        const raster::Pixel* s = studentCanvas.row(y + studentCanvas.top) + studentCanvas.left;
        const raster::Pixel* r =
            referenceCanvas.row(y + referenceCanvas.top) + referenceCanvas.left;
        for (int x = 0; x < studentCanvas.width; ++x) {
            const raster::Pixel sc = s[x] & kColour, rc = r[x] & kColour;
            if (sc == rc) continue;
            if (out.count++ == 0) {
                out.firstX = out.left = out.right = x;
                out.firstY = out.top = out.bottom = y;
            } else {
                out.left = std::min(out.left, x);
                out.right = std::max(out.right, x);
                // Rows come in rising order, so the latest differing row is the lowest and the top
                // set by the first one never changes.
                out.bottom = y;
            }
            // A pixel alike in both pictures adds the same to both amounts, so the differing ones
            // alone give each colour's change, student less reference.
            changes.add(sc, 1);
            changes.add(rc, -1);
            // Both ways are needed. Where a black line on white moved from x = 10 to x = 11, the
            // place x = 10 finds the student's white at 9 in the reference and the reference's
            // black at 11 in the student's picture, so it is not loose.
            const bool studentLoose = !reference.near(sc, x, y, kNeighbours);
            const bool referenceLoose = !student.near(rc, x, y, kNeighbours);
            if (!studentLoose && !referenceLoose) continue;
            ++out.loose;
            if (!firstLooseSeen) {
                firstLooseSeen = true;
                looseX = x, looseY = y;
            }
            // Only the side that found no neighbour looks in the ring; the other already has its
            // colour within one pixel. A far pixel is thus also counted as loose.
            const bool far = (studentLoose && !reference.near(sc, x, y, kRing)) ||
                             (referenceLoose && !student.near(rc, x, y, kRing));
            if (!far) continue;
            ++out.far;
            if (!firstFarSeen) {
                firstFarSeen = true;
                out.outX = x, out.outY = y;
            }
        }
    }
    if (out.loose) {
        out.hasOut = true;
        if (!firstFarSeen) out.outX = looseX, out.outY = looseY;
    }
    for (const auto& [colour, delta] : changes.sorted()) {
        // Only a change beyond the margin's floor needs the colour's amount.
        if (std::labs(delta) <= margins.amountPixels) continue;
        const long theirs = countOf(reference, colour);
        // With the default margins, a colour with 1000 pixels in the reference may change by 150,
        // while one with 100 gets the floor of 24, as its share is only 15. A colour the reference
        // lacks also gets the floor.
        if (static_cast<double>(std::labs(delta)) >
            std::max(static_cast<double>(margins.amountPixels),
                     margins.amountShare * static_cast<double>(theirs)))
            out.amounts.push_back({colour, theirs + delta, theirs});
    }
    out.looseLimit = margins.loosePixels;
    if (out.loose > margins.loosePixels && out.far <= margins.farPixels) {
        // With a share of 0.005, 20000 drawn pixels allow 100 loose ones; 4000 would allow 20, so
        // the floor of 32 holds.
        const raster::Pixel common = background(reference);
        const long drawn = static_cast<long>(referenceCanvas.width) * referenceCanvas.height -
                           countOf(reference, common);
        out.looseLimit =
            std::max(margins.loosePixels,
                     static_cast<long>(margins.looseShare * static_cast<double>(drawn)));
    }
    return out;
}

std::string judgeLine(const FrameJudgement& judged) {
    char text[160];
    if (!judged.sameSize) {
        std::snprintf(text, sizeof text, "sizes %d %d %d %d\n", judged.studentWidth,
                      judged.studentHeight, judged.referenceWidth, judged.referenceHeight);
        return text;
    }
    if (judged.count == 0) return "same\n";
    std::snprintf(text, sizeof text, "judged %ld %d %d %d %d %d %d %ld %ld %ld", judged.count,
                  judged.left, judged.top, judged.right, judged.bottom, judged.firstX,
                  judged.firstY, judged.loose, judged.looseLimit, judged.far);
    // The buffer is used again for each later piece, so what it holds is copied out first.
    std::string line = text;
    if (judged.hasOut)
        std::snprintf(text, sizeof text, " %d %d", judged.outX, judged.outY);
    else
        std::snprintf(text, sizeof text, " - -");
    line += text;
    for (const auto& amount : judged.amounts) {
        // Blue with 120 pixels against 90 gives " 0000FF:120:90".
        std::snprintf(text, sizeof text, " %06X:%ld:%ld", amount.colour, amount.student,
                      amount.reference);
        line += text;
    }
    return line + "\n";
}

// One open file and its place in it. The pixels belong to the reader, and the canvas next() hands
// out points into them.
struct FrameReaders::Reader {
    std::string path;
    std::FILE* file = nullptr;
    long frames = 0;  // read so far
    std::vector<std::uint32_t> runs;
    std::vector<raster::Pixel> pixels;
    ~Reader() {
        if (file) std::fclose(file);
    }
};

// These are defined here, not in the header, because destroying a unique_ptr to Reader needs the
// complete type.
FrameReaders::FrameReaders() = default;
FrameReaders::~FrameReaders() = default;
FrameReaders::FrameReaders(FrameReaders&&) noexcept = default;
FrameReaders& FrameReaders::operator=(FrameReaders&&) noexcept = default;

// Files are told apart by the exact text of the path. Each keeps its own read position, so calls
// for several paths may be mixed.
bool FrameReaders::next(const std::string& path, raster::Canvas& frame, std::string& error) {
    auto found = std::find_if(readers_.begin(), readers_.end(),
                              [&](const auto& reader) { return reader->path == path; });
    if (found == readers_.end()) {
        auto reader = std::make_unique<Reader>();
        reader->path = path;
        reader->file = std::fopen(path.c_str(), "rb");
        if (!reader->file) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        // Kept only once the file is open, so a path that failed to open is tried again at the
        // next call.
        readers_.push_back(std::move(reader));
        found = readers_.end() - 1;
    }
    Reader& reader = **found;
    const std::string which = path + ": frame " + std::to_string(reader.frames + 1);
    std::uint32_t header[3];
    // A header that cannot be read whole is reported as the end: after two frames the error says
    // "no frame 3 (it holds 2)".
    if (std::fread(header, sizeof header, 1, reader.file) != 1) {
        error = path + ": no frame " + std::to_string(reader.frames + 1) + " (it holds " +
                std::to_string(reader.frames) + ")";
        return false;
    }
    const std::uint32_t width = header[0], height = header[1], runs = header[2];
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Checked before anything is sized from the header: the limits bound the memory asked for and
    // let both sides fit an int. As a run covers at least one pixel when written, there can't be
    // more runs than pixels.
    if (width > 16384 || height > 16384 || runs > count) {
        error = which + " is not a frame";
        return false;
    }
    reader.runs.resize(2 * static_cast<std::size_t>(runs));
    if (runs &&
        std::fread(reader.runs.data(), 2 * sizeof(std::uint32_t), runs, reader.file) != runs) {
        error = which + " is cut short";
        return false;
    }
    reader.pixels.resize(count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < reader.runs.size(); i += 2) {
        const std::uint32_t length = reader.runs[i];
        // Compared with the room left, so fill_n cannot pass the end; `at` never exceeds count, so
        // the subtraction does not wrap.
        if (length > count - at) {
            error = which + " is not a frame";
            return false;
        }
        std::fill_n(reader.pixels.begin() + static_cast<std::ptrdiff_t>(at), length,
                    reader.runs[i + 1]);
        at += length;
    }
    // The runs must fill the frame exactly, or pixels of an earlier frame could show through. For
    // 8 pixels, runs of 5 and 3 pass, 5 and 4 stop in the loop, and 5 and 2 stop here.
    if (at != count) {
        error = which + " is not a frame";
        return false;
    }
    ++reader.frames;
    frame = raster::Canvas{reader.pixels.data(),
                           static_cast<int>(width),
                           static_cast<int>(height),
                           static_cast<int>(width),
                           0,
                           0};
    return true;
}

bool FrameWriters::add(const std::string& path, raster::Canvas canvas, std::string& error) {
    const bool started = std::find(started_.begin(), started_.end(), path) != started_.end();
    auto file = started ? OutputFile::openAtEnd(path, error) : OutputFile::open(path, error);
    if (!file) return false;
    // The header's three numbers, then each run's length and colour, the
    // runs going on from one row into the next.
    runs_.assign(3, 0);
    runs_[0] = static_cast<std::uint32_t>(canvas.width);
    runs_[1] = static_cast<std::uint32_t>(canvas.height);
    // A length of 0 means no run is open yet, so the first pixel starts one without writing any
    // before it.
    std::uint32_t length = 0;
    raster::Pixel colour = 0;
    for (int y = canvas.top; y < canvas.bottom(); ++y) {
        const raster::Pixel* row = canvas.row(y) + canvas.left;
        for (int x = 0; x < canvas.width; ++x) {
            const raster::Pixel pixel = row[x] & kColour;
            if (pixel == colour && length) {
                ++length;
                continue;
            }
            if (length) runs_.insert(runs_.end(), {length, colour});
            colour = pixel;
            length = 1;
        }
    }
    // The last run is still open when the loop ends; an empty picture has none.
    if (length) runs_.insert(runs_.end(), {length, colour});
    // The count is known only now, so it fills the place kept in the header: two runs make 7
    // numbers, and (7 - 3) / 2 = 2.
    runs_[2] = static_cast<std::uint32_t>((runs_.size() - 3) / 2);
    // Set only around the write and the commit, and cleared before `file` is destroyed, so no
    // pointer to it is left behind.
    setCaptureInProgress(file.get());
    const bool written = file->write(runs_.data(), sizeof(std::uint32_t) * runs_.size(), error) &&
                         file->commit(error);
    setCaptureInProgress(nullptr);
    // Noted only after success, so when a path's first frame fails the next one starts the file
    // afresh instead of adding to it.
    if (written && !started) started_.push_back(path);
    return written;
}

}  // namespace platform

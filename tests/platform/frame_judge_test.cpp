// The drawing tolerance as the judge step counts it: a table of small
// pictures whose counts say why each is or is not within it, the counts
// against a plain pixel-by-pixel version on random pictures (in views of
// larger buffers, so that memory beside a picture is never read), and the
// frames file written and read back.
#include "capture/frame_judge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace platform::test {
namespace {

constexpr raster::Pixel kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGrey = 0xC0C0C0;

// A picture in the middle of a larger buffer whose border holds a colour
// that no picture has.
struct Picture {
    int width, height;
    std::vector<raster::Pixel> pixels;
    // The border is two pixels wide on each side, hence the 4 added to both dimensions; two is
    // also the widest reach plain() looks to.
    Picture(int w, int h, raster::Pixel background)
        : width(w), height(h), pixels(static_cast<std::size_t>((w + 4) * (h + 4)), 0x00ABCDEF) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = background;
    }
    // Skips the border: in a picture 60 wide, (0, 0) is element 2 * 64 + 2 = 130. Nothing is
    // checked, so callers keep to the picture.
    raster::Pixel& at(int x, int y) {
        return pixels[static_cast<std::size_t>((y + 2) * (width + 4) + x + 2)];
    }
    // The canvas points into this picture's own vector, so it is valid only while the picture
    // lives and keeps its pixels.
    raster::Canvas view() {
        const raster::Canvas whole{pixels.data(), width + 4, height + 4, width + 4};
        return raster::subCanvas(whole, 2, 2, width + 2, height + 2);
    }
    // Both ends are included, and whatever falls outside the picture is dropped rather than drawn
    // into the border. Returning the picture lets calls be chained, later ones drawing over
    // earlier ones.
    Picture& row(int y, int x0, int x1, raster::Pixel colour) {
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && x < width && y >= 0 && y < height) at(x, y) = colour;
        return *this;
    }
    Picture& column(int x, int y0, int y1, raster::Pixel colour) {
        for (int y = y0; y <= y1; ++y)
            if (x >= 0 && x < width && y >= 0 && y < height) at(x, y) = colour;
        return *this;
    }
};

// The reference of the table: a black row and a red column on white.
Picture reference() {
    // The row is 56 pixels and the column 16. The column comes second, so their crossing at (30,
    // 8) is red and 55 black pixels remain, the number behind most counts in the table.
    return Picture(60, 20, kWhite).row(8, 2, 57, kBlack).column(30, 2, 17, kRed);
}

TEST(FrameJudge, ATableOfPairsCountsWhatTheToleranceDecidesOn) {
    struct Case {
        const char* what;
        Picture student;
        // How many pixels differ, how many of those lack a match within one pixel, and how many
        // lack one within two. Each is a subset of the one before.
        long count, loose, far;
        std::vector<raster::Pixel> amounts;  // the colours beyond the margin
        Picture theirs = reference();
    };
    // A moved line differs where it was and where it went, so 55 + 55 = 110. The widened line adds
    // 55 pixels that all have black beside them, so nothing is loose, but black goes from 55 to
    // 110. White loses the same 55 out of 1129, which is within the margin, so black alone is
    // listed.
    const Case cases[] = {
        {"the same picture", reference(), 0, 0, 0, {}},
        {"a line a pixel lower: every pixel has its colour beside it",
         Picture(60, 20, kWhite).row(9, 2, 57, kBlack).column(30, 2, 17, kRed),
         110,
         0,
         0,
         {}},
        {"a line two pixels lower: within two, not within one",
         Picture(60, 20, kWhite).row(10, 2, 57, kBlack).column(30, 2, 17, kRed),
         110,
         110,
         0,
         {}},
        {"a line three pixels lower: far",
         Picture(60, 20, kWhite).row(11, 2, 57, kBlack).column(30, 2, 17, kRed),
         110,
         110,
         110,
         {}},
        {"a line one pixel wider: only its amount shows it",
         reference().row(9, 2, 29, kBlack).row(9, 31, 57, kBlack),
         55,
         0,
         0,
         {kBlack}},
        {"another colour: none of it near (too few pixels for its amount to count)",
         Picture(60, 20, kWhite).row(8, 2, 57, kBlack).column(30, 2, 17, kGrey),
         16,
         16,
         16,
         {}},
        {"a line along the top edge moved out of the frame: beyond the edge is any colour",
         Picture(60, 20, kWhite).row(8, 2, 57, kBlack),
         10,
         0,
         0,
         {},
         Picture(60, 20, kWhite).row(0, 10, 19, kBlack).row(8, 2, 57, kBlack)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied because the cases are const and view() is not.
        Picture student = c.student, theirs = c.theirs;
        const FrameJudgement j = judgeFrames(student.view(), theirs.view());
        EXPECT_TRUE(j.sameSize);
        EXPECT_EQ(j.count, c.count);
        EXPECT_EQ(j.loose, c.loose);
        EXPECT_EQ(j.far, c.far);
        std::vector<raster::Pixel> amounts;
        for (const auto& a : j.amounts) amounts.push_back(a.colour);
        EXPECT_EQ(amounts, c.amounts);
    }
}

TEST(FrameJudge, ItsLineSaysTheCountsTheBoxAndWhereThePicturesFirstFail) {
    // Twelve black pixels with no black within two pixels of them in the reference, so all are
    // both loose and far.
    Picture student = reference().row(16, 40, 51, kBlack);
    // The line gives the count, the box as left, top, right, bottom with both ends included, the
    // first differing pixel, the loose and far counts around the loose limit of 32, and the first
    // pixel out of tolerance. The temporary reference lives until the call is done, so its view
    // holds.
    EXPECT_EQ(judgeLine(judgeFrames(student.view(), reference().view())),
              "judged 12 40 16 51 16 40 16 12 32 12 40 16\n");
    Picture wider = reference().row(9, 2, 29, kBlack).row(9, 31, 57, kBlack);
    // With nothing loose there is no failing place, and dashes stand for it. Each amount is the
    // colour, then the student's count, then the reference's.
    EXPECT_EQ(judgeLine(judgeFrames(wider.view(), reference().view())),
              "judged 55 2 9 57 9 2 9 0 32 0 - - 000000:110:55\n");
    EXPECT_EQ(judgeLine(judgeFrames(reference().view(), reference().view())), "same\n");
    Picture taller(60, 21, kWhite);
    EXPECT_EQ(judgeLine(judgeFrames(taller.view(), reference().view())), "sizes 60 21 60 20\n");
}

// The rule pixel by pixel, as tolerance.py's tests state it.
FrameJudgement plain(Picture& s, Picture& r, const ToleranceMargins& m) {
    // Both pictures must have the same size, since r is read with the dimensions of s.
    FrameJudgement out;
    const int w = s.width, h = s.height;
    // Whether the colour p has at (x, y) occurs in q within a square of that reach. A place
    // outside the picture counts as a match, and is tested first so that q is not read there.
    const auto within = [&](Picture& p, Picture& q, int x, int y, int reach) {
        for (int v = y - reach; v <= y + reach; ++v)
            for (int u = x - reach; u <= x + reach; ++u)
                if (u < 0 || u >= w || v < 0 || v >= h || q.at(u, v) == p.at(x, y)) return true;
        return false;
    };
    bool looseSeen = false, farSeen = false;
    int lx = 0, ly = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (s.at(x, y) == r.at(x, y)) continue;
            // Rows are scanned downwards, so the first difference fixes the top and the latest one
            // is always the bottom; left and right need a minimum and maximum.
            if (out.count++ == 0) out.firstX = out.left = out.right = x, out.firstY = out.top = y;
            out.left = std::min(out.left, x), out.right = std::max(out.right, x), out.bottom = y;
            // Both directions are needed. If a lone black pixel is erased from the student, its
            // white is found nearby in the reference, and only the look from the reference back
            // shows that the black is gone.
            if (within(s, r, x, y, 1) && within(r, s, x, y, 1)) continue;
            ++out.loose;
            if (!looseSeen) looseSeen = true, lx = x, ly = y;
            if (within(s, r, x, y, 2) && within(r, s, x, y, 2)) continue;
            ++out.far;
            if (!farSeen) farSeen = true, out.outX = x, out.outY = y;
        }
    }
    out.hasOut = looseSeen;
    // The place reported is the first far pixel if there is one, even when a loose one came
    // earlier, and otherwise the first loose one.
    if (looseSeen && !farSeen) out.outX = lx, out.outY = ly;
    std::map<raster::Pixel, long> ns, nr, sampled;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ++ns[s.at(x, y)], ++nr[r.at(x, y)];
    std::map<raster::Pixel, long> all = ns;
    // Adds the reference's colours without changing any count, so that a colour missing from the
    // student is visited too.
    for (const auto& [c, n] : nr) all[c] += 0;
    for (const auto& [c, n] : all) {
        const long delta = ns[c] - nr[c];
        // The change must exceed the larger of a fixed count and a share of the reference's count;
        // equality still passes. The map yields colours in ascending order, and the lines compared
        // later depend on that order.
        if (static_cast<double>(std::labs(delta)) >
            std::max(static_cast<double>(m.amountPixels),
                     m.amountShare * static_cast<double>(nr[c])))
            out.amounts.push_back({c, ns[c], nr[c]});
    }
    out.looseLimit = m.loosePixels;
    // The limit is raised only when the loose count is over it and the far count is not too high.
    // The limit is part of the judged line, so this condition matters even where the verdict would
    // not change.
    if (out.loose > m.loosePixels && out.far <= m.farPixels) {
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4) ++sampled[r.at(x, y)];
        raster::Pixel background = 0;
        long most = -1;
        // On a tie the smaller colour wins, since the map is in ascending order and only a larger
        // count replaces the choice.
        for (const auto& [c, n] : sampled)
            if (n > most) background = c, most = n;
        // The share is taken of the pixels that are not background, counted over the whole picture
        // and not the sample. For reference() that is 1200 - 1129 = 71.
        out.looseLimit =
            std::max(m.loosePixels,
                     static_cast<long>(m.looseShare * static_cast<double>(w * h - nr[background])));
    }
    return out;
}

TEST(FrameJudge, CountsAsThePlainRuleDoesOnRandomPictures) {
    // A fixed seed gives the same pictures on every run, so a round number in a failure's trace
    // can be found again.
    std::mt19937 random(29);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Small margins, so that random pictures reach every branch of them.
    const ToleranceMargins margins{0.15, 3, 0.05, 4, 2};
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        const int width = 1 + below(40), height = 1 + below(30);
        std::vector<raster::Pixel> palette(static_cast<std::size_t>(1 + below(4)));
        for (auto& colour : palette) colour = random() & 0xFFFFFF;
        Picture r(width, height, palette[0]);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (below(5) == 0)
                    r.at(x, y) = palette[static_cast<std::size_t>(below(4)) % palette.size()];
        Picture s = r;
        for (int k = below(3 * width + 1); k > 0; --k) {
            const int x = below(width), y = below(height);
            // A move out of the last column has nowhere to go, so it becomes a recolouring
            // instead.
            if (below(2) && x + 1 < width)
                s.at(x + 1, y) = r.at(x, y);  // a pixel moved
            else
                s.at(x, y) = palette[static_cast<std::size_t>(below(4)) % palette.size()];
        }
        const FrameJudgement got = judgeFrames(s.view(), r.view(), margins);
        const FrameJudgement want = plain(s, r, margins);
        // Comparing lines checks all the fields they print at once. The line for equal pictures is
        // spelled out here instead of being made from the plain result.
        EXPECT_EQ(judgeLine(got), want.count ? judgeLine(want) : "same\n");
    }
}

TEST(FrameJudge, AFramesFileHoldsTheFramesARunAddedInOrder) {
    const std::filesystem::path folder =
        ::testing::TempDir() + "platform-frames-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "F").string();
    Picture first = reference(), second = reference().row(3, 0, 59, kGrey), small(3, 2, kRed);
    std::string error;
    FrameWriters writers;
    // Both runs write the same three frames to one path; the message about frame 4 below, with its
    // count of 3 and not 6, shows that the second replaced the first.
    for (int run = 0; run < 2; ++run) {
        // A second run starts the file afresh.
        writers = FrameWriters{};
        ASSERT_TRUE(writers.add(path, first.view(), error)) << error;
        ASSERT_TRUE(writers.add(path, second.view(), error)) << error;
        ASSERT_TRUE(writers.add(path, small.view(), error)) << error;
    }
    // The writers still exist here, so the frames must be readable without waiting for their
    // destruction.
    FrameReaders readers;
    raster::Canvas frame;
    for (Picture* picture : {&first, &second, &small}) {
        ASSERT_TRUE(readers.next(path, frame, error)) << error;
        EXPECT_EQ(judgeLine(judgeFrames(picture->view(), frame)), "same\n");
    }
    EXPECT_FALSE(readers.next(path, frame, error));
    EXPECT_EQ(error, path + ": no frame 4 (it holds 3)");
    // Runs that do not make up the picture, and a frame cut short.
    for (const auto& [words, why] : std::vector<std::pair<std::vector<std::uint32_t>, std::string>>{
             {{2, 2, 1, 3, kRed}, "is not a frame"},
             {{2, 2, 2, 3, kRed, 3, kRed}, "is not a frame"},
             {{2, 2, 2, 4, kRed}, "is cut short"}}) {
        // The words are width, height, number of runs, then a length and a colour for each run.
        // For 2 x 2 = 4 pixels, one run of 3 is too short and two of 3 are too long; the last
        // promises two runs and holds one.
        const std::string bad = (folder / "bad").string();
        std::FILE* file = std::fopen(bad.c_str(), "wb");
        std::fwrite(words.data(), sizeof words[0], words.size(), file);
        std::fclose(file);
        // New readers each time, because the path is reused with other contents and the message
        // must speak of frame 1.
        FrameReaders fresh;
        EXPECT_FALSE(fresh.next(bad, frame, error));
        EXPECT_EQ(error, bad + ": frame 1 " + why);
    }
    EXPECT_FALSE(readers.next((folder / "none").string(), frame, error));
    EXPECT_EQ(error, (folder / "none").string() + ": No such file or directory");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::test

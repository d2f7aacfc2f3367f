// Two pictures judged under the checker's drawing tolerance, and the
// frames files a run keeps pictures in for another run to be judged
// against.
//
// The tolerance (tools/check/transform_check/tolerance.py states it and
// keeps a plain version of it for the tests): two pictures of one size are
// equivalent when every pixel that differs has a pixel of its colour in the
// other picture within one pixel, both ways (a neighbour beyond the edge
// counts as any colour), but for a few that have one only within two, and
// when every colour's amount is close to the reference's. This file counts
// what the rule needs; the margins are the checker's, applied to the line
// judgeLine() writes. Only the pixels that differ are looked at closely,
// so two pictures of a grid whose lines all moved by a pixel take well
// under a millisecond, against some 8 ms for their PNG files alone.
//
// A frames file is the pictures one after another, each its width, its
// height and its count of runs as 32-bit numbers, then each run of pixels
// of one colour (0xRRGGBB), row after row, as its length and its colour,
// in this machine's byte order: what a run writes for another run of the
// same machine to read at once, not a format to keep. A grid's 784 x 561
// frame is some 370 KB of runs (1.76 MB of pixels), a clover's some 30 KB;
// writing one costs some 0.3 ms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "raster/canvas.h"

namespace platform {

// The counts that decide whether two pictures are equivalent.
struct FrameJudgement {
    struct Amount {
        std::uint32_t colour;  // 0xRRGGBB
        long student;          // its pixels in the student's picture
        long reference;        // and in the reference's
    };
    bool sameSize = true;
    int studentWidth = 0, studentHeight = 0, referenceWidth = 0, referenceHeight = 0;
    long count = 0;  // pixels that differ
    // The box around them, inclusive, and the first of them row by row.
    int left = 0, top = 0, right = 0, bottom = 0, firstX = 0, firstY = 0;
    // Pixels with no pixel of their colour in the other picture within one
    // pixel; of those, the ones with none within two.
    long loose = 0, far = 0;
    // How many loose pixels the picture may have: a share of the
    // reference's drawn pixels (those not of its commonest colour, which is
    // found over every fourth row and column), or the floor. Worked out
    // only when it can matter: more loose pixels than the floor and no more
    // far ones than the margin; otherwise the floor.
    long looseLimit = 0;
    // The first far pixel, else the first loose one.
    bool hasOut = false;
    int outX = 0, outY = 0;
    // Colours whose amount changed by more than the margin allows.
    std::vector<Amount> amounts;
};

// The tolerance's margins, the checker's (tolerance.py).
struct ToleranceMargins {
    double amountShare = 0.15;
    long amountPixels = 24;
    double looseShare = 0.005;
    long loosePixels = 32;
    long farPixels = 8;
};

FrameJudgement judgeFrames(raster::Canvas student, raster::Canvas reference,
                           const ToleranceMargins& margins = {});

// "same", "sizes SW SH RW RH", or "judged COUNT LEFT TOP RIGHT BOTTOM X Y
// LOOSE LIMIT FAR OX OY" (OX OY "- -" when no pixel is loose) and an
// "RRGGBB:STUDENT:REFERENCE" word for each amount, and a newline.
std::string judgeLine(const FrameJudgement& judged);

// The frames files one run reads, each from its first frame on.
class FrameReaders {
  public:
    FrameReaders();
    ~FrameReaders();
    FrameReaders(FrameReaders&&) noexcept;
    FrameReaders& operator=(FrameReaders&&) noexcept;
    // The next frame of the file at `path`, valid until the next call;
    // false, with `error` ("PATH: reason"), when there is none or it cannot
    // be read.
    bool next(const std::string& path, raster::Canvas& frame, std::string& error);

  private:
    struct Reader;
    std::vector<std::unique_ptr<Reader>> readers_;
};

// Adds the picture's frame to the end of a frames file, which the first
// frame a run gives a path starts afresh (as fingerprint files are).
class FrameWriters {
  public:
    bool add(const std::string& path, raster::Canvas canvas, std::string& error);

  private:
    std::vector<std::string> started_;
    std::vector<std::uint32_t> runs_;  // the frame being written, kept for the next
};

}  // namespace platform

// The arithmetic of the window's place and size on the screen: what fits
// of a client area at a zoom, the largest zoom a screen takes, where the
// window goes, whether it lies within the work area, and where a zoomed
// picture starts. The work areas and
// frames are those of the test's own screens (1920 x 1080 under openbox,
// whose frame is 1, 1, 20, 5, and evilwm, 1 all round) and a few made up
// to sit on an edge.
#include <gtest/gtest.h>

#include <string>

#include "sdl2/sdl2_placement.h"

namespace {

using platform::ClientSize;
using namespace platform::sdl2;

const Bounds kOpenbox{{0, 0, 1920, 1080}, {1, 1, 20, 5}};
const Bounds kEvilwm{{0, 0, 1920, 1080}, {1, 1, 1, 1}};
// A panel 40 pixels high along the top.
const Bounds kUnderAPanel{{0, 40, 1920, 1040}, {1, 1, 20, 5}};

std::string text(ClientSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

TEST(Placement, AClientAreaThatDoesNotFitGetsTheLargestThatDoesAtItsZoom) {
    struct Case {
        const char* what;
        ClientSize wanted;
        int zoom;
        Bounds bounds;
        ClientSize fits;
    };
    const Case cases[] = {
        {"fits as it is", {784, 561}, 1, kOpenbox, {784, 561}},
        {"too high at 2x, under openbox", {784, 561}, 2, kOpenbox, {784, 527}},
        {"too high at 2x, under evilwm", {784, 561}, 2, kEvilwm, {784, 539}},
        {"too wide and too high at 3x", {784, 561}, 3, kOpenbox, {639, 351}},
        {"a panel takes its share", {784, 561}, 2, kUnderAPanel, {784, 507}},
        {"an empty side stays empty", {0, 561}, 2, kOpenbox, {0, 527}},
        {"a room less than one zoomed pixel keeps one", {100, 100}, 8, {{0, 0, 9, 30}, {}}, {1, 3}},
        {"exactly the room", {959, 527}, 2, kOpenbox, {959, 527}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(fittingClient(c.wanted, c.zoom, c.bounds)), text(c.fits));
    }
}

TEST(Placement, TheLargestZoomStillShowsHalfTheProgramsClientAreaEachWay) {
    struct Case {
        const char* what;
        ClientSize own;
        Bounds bounds;
        int largest;
    };
    const Case cases[] = {
        {"a grid on 1920 x 1080", {784, 561}, kOpenbox, 3},
        {"the clover on 1920 x 1080", {584, 561}, kEvilwm, 3},
        {"a grid on 3840 x 2160", {784, 561}, {{0, 0, 3840, 2160}, {1, 1, 20, 5}}, 7},
        {"a small window on a large screen, to the most there is", {100, 80}, kOpenbox, 8},
        // Half of 101 is 51, rounded up: 4 x 51 = 204 is the room exactly.
        {"half exactly at 4x", {101, 101}, {{0, 0, 204, 204}, {}}, 4},
        {"a pixel short of it at 4x", {101, 101}, {{0, 0, 203, 204}, {}}, 3},
        {"a screen smaller than half of it", {784, 561}, {{0, 0, 300, 200}, kAssumedFrame}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(largestZoom(c.own, 8, c.bounds), c.largest);
    }
}

TEST(Placement, TheWindowIsCentredAndMovedAsLittleAsKeepsItInTheWorkArea) {
    struct Case {
        const char* what;
        ClientSize client;
        int zoom;
        ScreenPoint centre;
        Bounds bounds;
        ScreenPoint at;  // the client area's top-left corner
    };
    const Case cases[] = {
        // The frame, 1570 x 1079, from (175, 1).
        {"in the middle, filling the height", {784, 527}, 2, {960, 540}, kOpenbox, {176, 21}},
        {"in the middle, at 1x", {784, 561}, 1, {960, 540}, kEvilwm, {568, 260}},
        {"pushed back from the right and the bottom",
         {784, 561},
         1,
         {1900, 1070},
         kOpenbox,
         {1135, 514}},
        {"pushed back from the left and the top", {784, 561}, 1, {10, 10}, kOpenbox, {1, 20}},
        {"kept below the panel", {784, 507}, 2, {960, 300}, kUnderAPanel, {176, 60}},
        {"larger than the area: its corner at the area's",
         {2000, 1500},
         1,
         {960, 540},
         kOpenbox,
         {1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenPoint at = clientPlace(c.client, c.zoom, c.centre, c.bounds);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST(Placement, AWindowLiesWithinTheWorkAreaOnlyFrameAndAll) {
    struct Case {
        const char* what;
        ScreenPoint client;
        int width, height;
        Bounds bounds;
        bool within;
    };
    const Case cases[] = {
        {"filling it exactly", {1, 20}, 1918, 1055, kOpenbox, true},
        {"its frame a pixel past the right", {2, 20}, 1918, 1055, kOpenbox, false},
        {"its frame a pixel past the bottom", {1, 21}, 1918, 1055, kOpenbox, false},
        {"its title bar above the top", {1, 19}, 800, 600, kOpenbox, false},
        {"its frame a pixel left of it", {0, 20}, 800, 600, kOpenbox, false},
        {"over the panel", {1, 50}, 800, 600, kUnderAPanel, false},
        {"below the panel", {1, 60}, 800, 600, kUnderAPanel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(liesWithin(c.client, c.width, c.height, c.bounds), c.within);
    }
}

TEST(Placement, AZoomedPictureHasThePixelsLeftOverOnBothSides) {
    EXPECT_EQ(pictureOffset(1920, 640, 3), 0);
    EXPECT_EQ(pictureOffset(1061, 353, 3), 1);
    EXPECT_EQ(pictureOffset(1061, 265, 4), 0);
    EXPECT_EQ(pictureOffset(1063, 265, 4), 1);
    // A picture larger than the window starts at its corner.
    EXPECT_EQ(pictureOffset(500, 300, 2), 0);
}

}  // namespace

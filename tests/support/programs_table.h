// The four programs as the tests hold them to be: each one's name, caption,
// window, timer and drawing constants, written once here for every test
// that needs them. Nothing here is taken from the programs' own sources, so
// that a wrong constant there still fails the tests that read this.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// How a grid program moves its grid each tick.
enum class GridMotion {
    None,      // not a grid program
    Rotating,  // turns in the plane of the screen
    Tilting,   // turned by 45 degrees, tilts about the horizontal axis
    Wave,      // the same, with the grid lifted by a circular ripple
};

struct ProgramFacts {
    const char* name = "";
    const char* caption = "";      // UTF-8, as a desktop shows it
    const char* ansiCaption = "";  // the bytes it passes to CreateWindowExA (Windows-1250)
    int windowWidth = 0;           // the window size it asks for
    int windowHeight = 0;
    int clientWidth = 0;  // the client area the layer gives a window of that size
    int clientHeight = 0;
    int timerMs = 0;               // the interval of its timer
    std::uint32_t background = 0;  // its class brush, 0x00RRGGBB
    // The grid programs: how the grid moves, cells a side, pixels a model
    // unit, radians a tick.
    GridMotion motion = GridMotion::None;
    int gridSize = 0;
    int scale = 0;
    float angleStep = 0.0f;
    // cloverspin: degrees a paint, and the fill, the rim (0x00RRGGBB) and
    // the rim's width in pixels.
    float turnDegrees = 0.0f;
    std::uint32_t fill = 0;
    std::uint32_t rim = 0;
    int rimWidth = 0;
};

inline constexpr std::uint32_t kWhite = 0xFFFFFF;

inline constexpr ProgramFacts kGridspin = {
    .name = "gridspin",
    .caption = "Zadanie 3.1 - Obr\xC3\xB3t siatki 50 x 50",
    .ansiCaption = "Zadanie 3.1 - Obr\xF3t siatki 50 x 50",
    .windowWidth = 800,
    .windowHeight = 600,
    .clientWidth = 784,
    .clientHeight = 561,
    .timerMs = 100,
    .background = kWhite,
    .motion = GridMotion::Rotating,
    .gridSize = 50,
    .scale = 200,
    .angleStep = 0.01f,
};

inline constexpr ProgramFacts kMeshtilt = {
    .name = "meshtilt",
    .caption = "Zadanie 3.3a - Siatka 3D",
    .ansiCaption = "Zadanie 3.3a - Siatka 3D",
    .windowWidth = 800,
    .windowHeight = 600,
    .clientWidth = 784,
    .clientHeight = 561,
    .timerMs = 100,
    .background = kWhite,
    .motion = GridMotion::Tilting,
    .gridSize = 15,
    .scale = 200,
    .angleStep = 0.05f,
};

inline constexpr ProgramFacts kWavetilt = {
    .name = "wavetilt",
    .caption = "Zadanie 3.3b - Fala 3D",
    .ansiCaption = "Zadanie 3.3b - Fala 3D",
    .windowWidth = 800,
    .windowHeight = 600,
    .clientWidth = 784,
    .clientHeight = 561,
    .timerMs = 100,
    .background = kWhite,
    .motion = GridMotion::Wave,
    .gridSize = 51,
    .scale = 200,
    .angleStep = 0.02f,
};

inline constexpr ProgramFacts kCloverspin = {
    .name = "cloverspin",
    .caption = "Zadanie 3.2 - Obr\xC3\xB3t koniczyny",
    .ansiCaption = "Zadanie 3.2 - Obr\xF3t koniczyny",
    .windowWidth = 600,
    .windowHeight = 600,
    .clientWidth = 584,
    .clientHeight = 561,
    .timerMs = 50,
    .background = 0x9DD8E7,
    .turnDegrees = 2.0f,
    .fill = 0x00B800,
    .rim = 0x005C00,
    .rimWidth = 3,
};

inline constexpr ProgramFacts kPrograms[] = {kGridspin, kMeshtilt, kWavetilt, kCloverspin};

inline const ProgramFacts& programNamed(std::string_view name) {
    for (const ProgramFacts& program : kPrograms)
        if (name == program.name) return program;
    throw std::invalid_argument("no program named " + std::string(name));
}

// A colour 0x00RRGGBB as a COLORREF, 0x00BBGGRR, the form the programs pass
// and their trace shows.
constexpr std::uint32_t colorref(std::uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

}  // namespace testing_support

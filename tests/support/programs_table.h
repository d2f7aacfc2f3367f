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
    const char* name;
    const char* caption;      // UTF-8, as a desktop shows it
    const char* ansiCaption;  // the bytes the program passes to CreateWindowExA (Windows-1250)
    int windowWidth;          // the window size the program asks for
    int windowHeight;
    int clientWidth;  // the client area the layer gives a window of that size
    int clientHeight;
    int timerMs;              // the interval of its timer
    std::uint32_t background;  // its class brush, 0x00RRGGBB
    // The grid programs: cells a side, pixels a model unit, radians a tick.
    GridMotion motion;
    int gridSize;
    int scale;
    float angleStep;
    // cloverspin: degrees a paint, and its colours, 0x00RRGGBB.
    float turnDegrees;
    std::uint32_t fill;
    std::uint32_t rim;
    int rimWidth;
};

inline constexpr std::uint32_t kWhite = 0xFFFFFF;

inline constexpr ProgramFacts kGridspin = {
    "gridspin", "Zadanie 3.1 - Obr\xC3\xB3t siatki 50 x 50", "Zadanie 3.1 - Obr\xF3t siatki 50 x 50",
    800, 600, 784, 561, 100, kWhite, GridMotion::Rotating, 50, 200, 0.01f, 0.0f, 0, 0, 0};

inline constexpr ProgramFacts kMeshtilt = {
    "meshtilt", "Zadanie 3.3a - Siatka 3D", "Zadanie 3.3a - Siatka 3D",
    800, 600, 784, 561, 100, kWhite, GridMotion::Tilting, 15, 200, 0.05f, 0.0f, 0, 0, 0};

inline constexpr ProgramFacts kWavetilt = {
    "wavetilt", "Zadanie 3.3b - Fala 3D", "Zadanie 3.3b - Fala 3D",
    800, 600, 784, 561, 100, kWhite, GridMotion::Wave, 51, 200, 0.02f, 0.0f, 0, 0, 0};

inline constexpr ProgramFacts kCloverspin = {
    "cloverspin", "Zadanie 3.2 - Obr\xC3\xB3t koniczyny", "Zadanie 3.2 - Obr\xF3t koniczyny",
    600, 600, 584, 561, 50, 0x9DD8E7, GridMotion::None, 0, 0, 0.0f, 2.0f, 0x00B800, 0x005C00, 3};

inline constexpr ProgramFacts kPrograms[] = {kGridspin, kMeshtilt, kWavetilt, kCloverspin};

// The grid programs alone, in the same order.
inline constexpr ProgramFacts kGridPrograms[] = {kGridspin, kMeshtilt, kWavetilt};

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

// The soak: each program runs for many frames, as its own process runs it
// headless, here in the test's process, and every 100 frames two things are
// sampled: the drawing objects it has alive and the process's resident
// memory. Neither may grow past a short warm-up: the objects not by one,
// the memory by no more than a small fixed allowance, since the allocator
// and the kernel hand memory out in whole pages.
//
// The suite sizes each program's run to take a couple of seconds in the
// optimised build. In the sanitizer build every program runs 1,000 frames
// and the resident memory goes unchecked: AddressSanitizer holds freed
// memory back in quarantine, so its resident set grows by design.
// SOAK_FRAMES=N runs every program N frames instead, for the long soak.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clover.h"
#include "core/handles.h"
#include "exercises.h"
#include "forwarding_backend.h"
#include "gdi32/gdi_objects.h"
#include "grid.h"
#include "headless/headless_backend.h"
#include "process/context.h"
#include "session/session.h"
#include "soaked_programs.h"
#include "user32/desktop.h"

namespace {

using namespace platform;

#ifdef SOAK_UNDER_SANITIZERS
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long kSampleEvery = 100;  // frames
constexpr long kWarmUp = 500;       // frames before the baseline sample
constexpr long kResidentAllowanceKiB = 256;
constexpr long kSanitizedFrames = 1000;

struct SoakedProgram {
    const char* name;
    int(WINAPI* winMain)(HINSTANCE, HINSTANCE, LPSTR, int);
    long frames;  // in the optimised build's suite
    // Created drawing objects alive while it runs: the clover's class
    // brush, pen and brush; the grids' class brush is a stock one.
    std::size_t liveObjects;
};

void PrintTo(const SoakedProgram& program, std::ostream* out) {
    *out << program.name;
}

// Each program's run in the optimised build's suite, sized to take a couple
// of seconds there; a program not named here runs as many frames as the
// slowest of these.
long suiteFrames(std::string_view program) {
    const struct {
        std::string_view program;
        long frames;
    } sized[] = {
        {"gridspin", 6000}, {"meshtilt", 20000}, {"wavetilt", 4000}, {"cloverspin", 12000}};
    for (const auto& [name, frames] : sized)
        if (name == program) return frames;
    return 4000;
}

// Every program the soak test is built with, with its run and the drawing
// objects its scene keeps alive.
std::vector<SoakedProgram> soakedPrograms() {
    std::vector<SoakedProgram> programs;
    for (const SoakEntry& entry : kSoakEntries) {
        const exercises::Exercise* exercise = exercises::exerciseNamed(entry.name);
        const bool clover = exercise && exercise->scene == "clover";
        programs.push_back({entry.name, entry.winMain, suiteFrames(entry.name), clover ? 3u : 0u});
    }
    return programs;
}

// What a fresh process starts the scenes from. The grids' angle and the
// clover's outline carry over from one run to the next in one process, so
// each run starts them again from here, as if it had the process to itself.
const float initialAngle = angle;
const std::array<ModelPoint, 13> initialOutline = std::to_array(cloverOutline);

void startScenesAfresh() {
    angle = initialAngle;
    std::copy(initialOutline.begin(), initialOutline.end(), cloverOutline);
}

// Read without allocating, so that sampling does not move what it measures.
long residentKiB() {
    const int file = open("/proc/self/statm", O_RDONLY);
    if (file < 0) return -1;
    char text[128];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return -1;
    text[got] = '\0';
    long size = 0;
    long resident = 0;
    if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Sample {
    long frame = 0;
    long residentKiB = 0;
    std::size_t liveObjects = 0;
};

struct SoakRecord {
    long frames = 0;  // frames presented
    long residentBeforeKiB = 0;
    Sample warmUp;
    Sample highest;  // the most resident memory from the warm-up on
    Sample last;
    std::size_t fewestObjects = SIZE_MAX;
    std::size_t mostObjects = 0;
    int exitCode = -1;
    double seconds = 0;
    std::size_t objectsLeft = 0;  // once WinMain has returned

    void take(const Sample& sample) {
        fewestObjects = std::min(fewestObjects, sample.liveObjects);
        mostObjects = std::max(mostObjects, sample.liveObjects);
        if (sample.frame == kWarmUp) warmUp = sample;
        if (sample.frame >= kWarmUp && sample.residentKiB > highest.residentKiB) highest = sample;
        last = sample;
    }
};

// The headless backend with a sampler at every presented frame.
class SamplingBackend final : public testing_support::ForwardingBackend {
  public:
    SamplingBackend(std::unique_ptr<Backend> inner, SoakRecord& record)
        : ForwardingBackend(std::move(inner)), record_(record) {}

    void present(raster::Canvas frame, raster::Canvas changed) override {
        ForwardingBackend::present(frame, changed);
        if (++record_.frames % kSampleEvery == 0)
            record_.take({record_.frames, residentKiB(), gdi::liveObjectCount()});
    }

  private:
    SoakRecord& record_;
};

// SOAK_FRAMES, the build's own count, or 0 with a failure for a count that
// leaves nothing to sample after the warm-up.
long framesFor(const SoakedProgram& program) {
    const char* text = std::getenv("SOAK_FRAMES");
    if (!text) return kSanitized ? kSanitizedFrames : program.frames;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || frames < kWarmUp + kSampleEvery) {
        ADD_FAILURE() << "SOAK_FRAMES=" << text << ": a whole number of frames, at least "
                      << kWarmUp + kSampleEvery;
        return 0;
    }
    return frames;
}

// One scripted session of `frames` paints, as the layer's start-up runs one
// without a trace.
SoakRecord soak(const SoakedProgram& program, long frames) {
    reset();
    startScenesAfresh();
    // Memory freed by an earlier run in this process would otherwise stay
    // resident and take a leak's first allocations unseen.
    if (!kSanitized) malloc_trim(0);
    SoakRecord record;
    record.residentBeforeKiB = residentKiB();
    desktop().backend = std::make_unique<SamplingBackend>(createHeadlessBackend(true), record);
    // The first paint comes before any tick.
    ScriptStep ticks;
    ticks.kind = ScriptStep::Kind::Ticks;
    ticks.count = frames - 1;
    session::start({ticks});
    char commandLine[] = "";
    const auto start = std::chrono::steady_clock::now();
    record.exitCode = program.winMain(makeHandle<HINSTANCE>(HandleKind::Instance, 0), nullptr,
                                      commandLine, SW_SHOWNORMAL);
    record.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    record.objectsLeft = gdi::liveObjectCount();
    reset();
    return record;
}

class Soak : public ::testing::TestWithParam<SoakedProgram> {};

TEST_P(Soak, ObjectsAndMemoryStayFlat) {
    const SoakedProgram& program = GetParam();
    const long frames = framesFor(program);
    ASSERT_GT(frames, 0);
    const SoakRecord record = soak(program, frames);

    std::printf(
        "%s: %ld frames in %.1f s; resident %ld KiB before, %ld KiB at frame %ld, %ld KiB at "
        "frame %ld (highest %ld KiB at frame %ld); GDI objects %zu to %zu, %zu left at exit\n",
        program.name, record.frames, record.seconds, record.residentBeforeKiB,
        record.warmUp.residentKiB, record.warmUp.frame, record.last.residentKiB, record.last.frame,
        record.highest.residentKiB, record.highest.frame, record.fewestObjects, record.mostObjects,
        record.objectsLeft);
    RecordProperty("frames", std::to_string(record.frames));
    RecordProperty("residentAtWarmUpKiB", std::to_string(record.warmUp.residentKiB));
    RecordProperty("residentAtEndKiB", std::to_string(record.last.residentKiB));

    EXPECT_EQ(record.exitCode, 0);
    EXPECT_EQ(record.frames, frames);
    EXPECT_EQ(record.last.frame, frames / kSampleEvery * kSampleEvery);
    EXPECT_EQ(record.fewestObjects, program.liveObjects);
    EXPECT_EQ(record.mostObjects, program.liveObjects);
    if (kSanitized) return;
    ASSERT_GT(record.warmUp.residentKiB, 0) << "no resident memory read at frame " << kWarmUp;
    EXPECT_LE(record.highest.residentKiB, record.warmUp.residentKiB + kResidentAllowanceKiB)
        << "at frame " << record.highest.frame;
}

INSTANTIATE_TEST_SUITE_P(Programs, Soak, ::testing::ValuesIn(soakedPrograms()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

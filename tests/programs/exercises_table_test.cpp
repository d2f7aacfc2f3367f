// The exercises' table (programs/exercises.tsv) held to the programs
// themselves. Each row's program, run headless for a few ticks, passes the
// row's caption to CreateWindowExA (in Windows-1250, the programs' code
// page), gets the row's client area in its default window and sets a timer
// of the row's interval. So what the build, the site, the benchmarks and
// ./run read from the table cannot drift from programs/NAME.cpp.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "exercises.h"
#include "program_run.h"
#include "test_dir.h"

namespace exercises {

void PrintTo(const Exercise& exercise, std::ostream* out) {
    *out << exercise.name;
}

}  // namespace exercises

namespace {

using exercises::Exercise;
using testing_support::linesStartingWith;

// `utf8` in Windows-1250; empty when a character has no place there.
std::string windows1250(std::string_view utf8) {
    const iconv_t convert = iconv_open("WINDOWS-1250", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in(utf8);
    std::string out(utf8.size(), '\0');
    char* from = in.data();
    std::size_t left = in.size();
    char* to = out.data();
    std::size_t room = out.size();
    const std::size_t converted = iconv(convert, &from, &left, &to, &room);
    iconv_close(convert);
    if (converted == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - room);
    return out;
}

class ExercisesTable : public ::testing::TestWithParam<Exercise> {};

INSTANTIATE_TEST_SUITE_P(Rows, ExercisesTable, ::testing::ValuesIn(exercises::kExercises),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ExercisesTable, IsWhatTheProgramShows) {
    const Exercise& row = GetParam();
    const testing_support::ProgramRun run = testing_support::runProgram(
        std::string(row.name), {{"PLATFORM_SCRIPT", "ticks 2"}}, testing_support::currentTestDir());
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;

    const std::string caption = windows1250(row.caption);
    ASSERT_FALSE(caption.empty()) << "a character of the caption is not in Windows-1250";
    const auto created = linesStartingWith(run.trace, "CreateWindowExA(");
    ASSERT_EQ(created.size(), 1u);
    const std::string quoted = testing_support::traceQuoted(caption);
    EXPECT_TRUE(created[0].find(", " + quoted + ", ") != std::string::npos)
        << "no caption " << quoted << " in: " << created[0];

    // WM_SIZE's lParam: the client area's height in the high word, its
    // width in the low one.
    const auto sized = linesStartingWith(run.trace, "WndProc(0x100001, WM_SIZE, ");
    ASSERT_FALSE(sized.empty());
    unsigned long size = 0;
    ASSERT_EQ(std::sscanf(sized[0].c_str(), "WndProc(%*[^,], WM_SIZE, %*[^,], %lx)", &size), 1)
        << sized[0];
    EXPECT_EQ(static_cast<int>(size & 0xFFFF), row.clientWidth) << sized[0];
    EXPECT_EQ(static_cast<int>(size >> 16), row.clientHeight) << sized[0];

    const auto timers = linesStartingWith(run.trace, "SetTimer(");
    ASSERT_EQ(timers.size(), 1u);
    int interval = 0;
    ASSERT_EQ(std::sscanf(timers[0].c_str(), "SetTimer(%*[^,], %*[^,], %d,", &interval), 1)
        << timers[0];
    EXPECT_EQ(interval, row.timerMs);
    EXPECT_EQ(row.ticks10s * row.timerMs, 10'000) << "ticks_10s is not ten seconds of the timer";
}

}  // namespace

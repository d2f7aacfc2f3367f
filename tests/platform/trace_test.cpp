// The trace written in-process: one line per operation, nested window
// procedure calls between a call's line and its result, texts quoted
// byte by byte, and the Windows-1250 to UTF-8 conversion of texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error_line.h"
#include "core/signals.h"
#include "core/text.h"
#include "core/trace_state.h"
#include "platform_fixture.h"

namespace platform::test {
namespace {

// Tests here open a trace, call the layer and compare the text it produced. Calls made before
// start() leave no line, so window or class setup that would clutter the expected lines goes
// first. finish() has to close the trace before it reads, because a trace file stays empty until
// then. The pipe fixture derived from this one opens its trace in SetUp() and reads it while it is
// still open. The last two tests need no trace: they check the quoting and the code page
// conversion as plain functions.
class Trace : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The process id keeps test processes running at the same time off one another's file.
        // Tests within one process share the path, which is why TearDown() removes it.
        path_ = ::testing::TempDir() + "platform-trace-" + std::to_string(getpid()) + ".txt";
    }

    void TearDown() override {
        PlatformTest::TearDown();
        // Removing a path that does not exist is no error, so tests that never call start() may
        // end here too.
        std::filesystem::remove(path_);
    }

    // A failed ASSERT leaves only this function, not the test that called it, and it needs a
    // function returning void.
    void start() {
        std::string error;
        ASSERT_TRUE(trace::openFile(path_, error)) << error;
    }

    // Closes the trace and returns its lines.
    std::vector<std::string> finish() {
        trace::close();
        std::ifstream file(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::string path_;
};

// Formats a handle as the trace does: upper-case digits, no leading zeros, such as 0x400008. The
// longest text, 0x with 16 digits and the terminator, takes 19 of the 24 bytes. A null handle
// would give 0x0 here where the trace writes NULL, so pass real handles only.
std::string hexOf(const void* handle) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

// A signal that cuts a line short still leaves the closing line on a line
// of its own, and the trace under its name.
TEST_F(Trace, ASignalEndsTheTraceWithItsOwnLine) {
    // The block runs in a child process, so the handlers and the open trace stay out of the test
    // process. In gtest's default style the child is forked here with path_ already set, and so
    // writes the file the parent reads below.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            start();
            trace::traceState().write("Partial(0x1");
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    std::ifstream file(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    const std::vector<std::string> expected{"Partial(0x1",
                                            "# exit 143 on SIGTERM, 0 GDI objects left"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Trace, ACallWithNothingNestedTakesOneLine) {
    start();
    GetStockObject(BLACK_PEN);
    PostQuitMessage(3);
    GetStockObject(99);
    // With nothing nested, the result joins the call on one line. PostQuitMessage returns nothing
    // and so has no arrow, and 99, which is no stock object, gives NULL.
    const std::vector<std::string> expected = {
        "GetStockObject(7) -> 0x400008",
        "PostQuitMessage(3)",
        "GetStockObject(99) -> NULL",
    };
    EXPECT_EQ(finish(), expected);
}

TEST_F(Trace, NestedProcedureCallsComeBetweenTheCallAndItsResult) {
    HWND window = createWindow();
    const std::string h = hexOf(window);
    handler() = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_KEYDOWN) return std::nullopt;
        GetStockObject(WHITE_BRUSH);
        return 5;
    };
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'A';
    start();
    EXPECT_EQ(DispatchMessageA(&msg), 5);
    // The two calls with something nested are split into an opening line and a result line, while
    // GetStockObject inside them keeps to one. The handler's 5 is seen twice on its way out, from
    // WndProc and then from DispatchMessageA.
    const std::vector<std::string> expected = {
        "DispatchMessageA(&MSG)",        "WndProc(" + h + ", WM_KEYDOWN, 0x41, 0x0)",
        "GetStockObject(0) -> 0x300001", "WndProc -> 5",
        "DispatchMessageA -> 5",
    };
    EXPECT_EQ(finish(), expected);
}

TEST_F(Trace, NestingGoesAsDeepAsTheCalls) {
    HWND window = createWindow();
    const std::string h = hexOf(window);
    start();
    SendMessageA(window, WM_CLOSE, 0, 0);
    // DefWindowProcA answers WM_CLOSE by destroying the window, which sends WM_DESTROY and
    // WM_NCDESTROY before it returns. Its own result therefore follows both of theirs.
    // SendMessageA writes the message as the number 16, the window procedure and DefWindowProcA by
    // name.
    const std::vector<std::string> expected = {
        "SendMessageA(" + h + ", 16, 0x0, 0x0)",
        "WndProc(" + h + ", WM_CLOSE, 0x0, 0x0)",
        "DefWindowProcA(" + h + ", WM_CLOSE, 0x0, 0x0)",
        "WndProc(" + h + ", WM_DESTROY, 0x0, 0x0)",
        "DefWindowProcA(" + h + ", WM_DESTROY, 0x0, 0x0) -> 0",
        "WndProc -> 0",
        "WndProc(" + h + ", WM_NCDESTROY, 0x0, 0x0)",
        "DefWindowProcA(" + h + ", WM_NCDESTROY, 0x0, 0x0) -> 0",
        "WndProc -> 0",
        "DefWindowProcA -> 0",
        "WndProc -> 0",
        "SendMessageA -> 0",
    };
    EXPECT_EQ(finish(), expected);
}

TEST_F(Trace, CreationNamesTheRecordsItPasses) {
    registerClass();
    start();
    // The title holds a byte above ASCII, a quote and a backslash, which the trace writes as \xF3,
    // \x22 and \x5C. The handle is known only after the call, so h is built afterwards.
    HWND window = CreateWindowExA(0, kClassName, "Z\xF3\"\\", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    const std::string h = hexOf(window);
    std::vector<std::string> lines = finish();
    // Stops the test before lines[4] could be read past the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.front(),
              "CreateWindowExA(0x0, \"PlatformTestClass\", \"Z\\xF3\\x22\\x5C\", 0xCF0000, 0, "
              "0, 800, 600, NULL, NULL, NULL, NULL)");
    EXPECT_EQ(lines[1], "WndProc(" + h + ", WM_GETMINMAXINFO, 0x0, &MINMAXINFO)");
    EXPECT_EQ(lines[2], "DefWindowProcA(" + h + ", WM_GETMINMAXINFO, 0x0, &MINMAXINFO) -> 0");
    EXPECT_EQ(lines[3], "WndProc -> 0");
    EXPECT_EQ(lines[4], "WndProc(" + h + ", WM_NCCREATE, 0x0, &CREATESTRUCT)");
    EXPECT_EQ(lines.back(), "CreateWindowExA -> " + h);
}

// A resource number or a class atom where a text may be (MAKEINTRESOURCE,
// MAKEINTATOM) is written as the number, never read as a text.
TEST_F(Trace, ANumberInATextsPlaceIsWrittenAsTheNumber) {
    start();
    WNDCLASSA c{};
    c.lpfnWndProc = recordingProcedure;
    c.lpszMenuName = MAKEINTRESOURCEA(101);
    c.lpszClassName = "Numbered";
    // The returned atom then stands in for the class name: registering under it again gives 0, and
    // unregistering by it gives 1.
    const ATOM atom = RegisterClassA(&c);
    c.lpszClassName = MAKEINTRESOURCEA(atom);
    RegisterClassA(&c);
    UnregisterClassA(MAKEINTRESOURCEA(atom), nullptr);
    const std::vector<std::string> lines = finish();
    ASSERT_EQ(lines.size(), 3u);
    const std::string number = std::to_string(atom);
    // Only the end of the structure's text is compared, which leaves the fields before it out of
    // the check.
    EXPECT_NE(lines[0].find("lpszMenuName=101, lpszClassName=\"Numbered\"}"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("lpszClassName=" + number + "}) -> 0"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "UnregisterClassA(" + number + ", NULL) -> 1");
}

TEST_F(Trace, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    const std::string path = "/nonexistent-folder/trace.txt";
    EXPECT_FALSE(trace::openFile(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A failed open must also leave no trace active, not just return an error text.
    EXPECT_FALSE(trace::active());
}

// A trace read through a pipe (or on a terminal) shows what the program
// did up to each wait for a message, and comes before the layer's own
// lines on standard error; a trace file keeps its big blocks.
class TraceThroughAPipe : public Trace {
  protected:
    // Opens the trace on the pipe's write end through its /dev/fd name, so tests here do not call
    // start(). The read end is non-blocking because arrived() reads until nothing is left; a
    // blocking read would hang there while the write end is open.
    void SetUp() override {
        Trace::SetUp();
        ASSERT_EQ(pipe(ends_), 0);
        ASSERT_EQ(fcntl(ends_[0], F_SETFL, O_NONBLOCK), 0);
        std::string error;
        ASSERT_TRUE(trace::openFile("/dev/fd/" + std::to_string(ends_[1]), error)) << error;
    }

    void TearDown() override {
        // The trace closes first, while the pipe still has a reader for lines it may hold back.
        // Writing to a pipe without a reader raises SIGPIPE.
        trace::close();
        close(ends_[0]);
        close(ends_[1]);
        Trace::TearDown();
    }

    // What has reached the pipe so far.
    std::string arrived() {
        std::string text;
        char chunk[4096];
        // An empty pipe makes read() return -1 and ends the loop. What was read is gone from the
        // pipe, so a second call returns only newer text.
        for (ssize_t n; (n = read(ends_[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
        return text;
    }

    int ends_[2] = {-1, -1};
};

TEST_F(TraceThroughAPipe, EverythingUpToAWaitForAMessageArrivesAtTheWait) {
    HWND window = createWindow();
    SetTimer(window, 1, 100, nullptr);
    // Creating the window and setting the timer have already been traced, yet nothing may arrive
    // before the wait. The 100 ms timer then gives GetMessageA something to return with.
    EXPECT_EQ(arrived(), "");
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    const std::string text = arrived();
    EXPECT_NE(text.find("SetTimer("), std::string::npos) << text;
    // GetMessageA's own line comes once it returns.
    EXPECT_EQ(text.find("GetMessageA("), std::string::npos) << text;
}

TEST_F(TraceThroughAPipe, ComesBeforeTheLayersOwnLines) {
    GetStockObject(BLACK_PEN);
    testing::internal::CaptureStderr();
    reportError("something failed");
    const std::string line = testing::internal::GetCapturedStderr();
    // Nothing here waits for a message or closes the trace, so it is reportError that must have
    // pushed the line out.
    EXPECT_EQ(arrived(), "GetStockObject(7) -> 0x400008\n");
    EXPECT_NE(line.find("something failed"), std::string::npos) << line;
}

TEST_F(Trace, AFileKeepsItsLinesUntilItIsClosed) {
    start();
    GetStockObject(BLACK_PEN);
    trace::traceState().flushThrough();
    // Even flushThrough() leaves the file empty. Until it is closed the trace lies under a
    // temporary name; finish() then finds it at path_.
    EXPECT_EQ(std::filesystem::file_size(trace::traceState().file->temporaryName()), 0u);
    EXPECT_EQ(finish(), std::vector<std::string>{"GetStockObject(7) -> 0x400008"});
}

TEST(QuotedForTrace, EscapesEveryByteOutsidePrintableAsciiAndTheQuoteAndBackslash) {
    // The cases sit on the edges of the printable range: space and ~ stay, 0x1F and 0x7F are
    // escaped. The text with a zero byte is built with its length, since a plain literal would end
    // at the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"Plain text ~ 0-9", "\"Plain text ~ 0-9\""},
        {"\"", "\"\\x22\""},
        {"\\", "\"\\x5C\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"\x1F \x7F", "\"\\x1F \\x7F\""},
        {"\t\n", "\"\\x09\\x0A\""},
        {"\xF3\xEA\xFF", "\"\\xF3\\xEA\\xFF\""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(quotedForTrace(text), quoted);
}

TEST(Utf8FromCp1250, ConvertsEachByte) {
    // Bytes up to 0x7F pass unchanged; higher ones go through their Unicode character and grow.
    // For example, 0xA5 is U+0104 in this code page and becomes the two bytes C4 84, while 0x80,
    // the euro sign U+20AC, takes three.
    const std::pair<std::string, std::string> cases[] = {
        {"ASCII stays, 0x7F too\x7F", "ASCII stays, 0x7F too\x7F"},
        {"\xF3", "\xC3\xB3"},      // ó
        {"\xEA", "\xC4\x99"},      // ę
        {"\xA5", "\xC4\x84"},      // Ą
        {"\xB9", "\xC4\x85"},      // ą
        {"\x8C", "\xC5\x9A"},      // Ś
        {"\x80", "\xE2\x82\xAC"},  // €
        {"\x81", "\xEF\xBF\xBD"},  // undefined: U+FFFD
        {"\x98", "\xEF\xBF\xBD"},  // undefined: U+FFFD
        {"\xA0", "\xC2\xA0"},      // no-break space
        {"\xFF", "\xCB\x99"},      // ˙
        {"Za\xBF\xF3\xB3\xE6", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
        {"", ""},
    };
    for (const auto& [text, utf8] : cases) EXPECT_EQ(utf8FromCp1250(text), utf8) << text;
}

}  // namespace
}  // namespace platform::test

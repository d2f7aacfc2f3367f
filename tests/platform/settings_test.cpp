// The layer's settings from the environment and the script they may carry:
// values refused with an error that names the setting, values read right,
// and names that are no setting warned of.
#include "process/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/failures.h"
#include "process/context.h"
#include "session/script.h"
#include "winapi.h"

// Runs readSettings against the real process environment and checks the Settings it fills, the
// error it gives and the warnings it collects. The environment is the state every test shares, so
// the fixture clears it before and after each test. Single-variable cases go through readWith,
// which sets, reads and unsets, while tests that need several variables at once call setenv
// themselves and leave the removal to the fixture. Most tests walk a table of cases with a fresh
// Settings and error for each, so that nothing left by one case can make the next one pass.
extern char** environ;

namespace platform {
namespace {

// Each test starts and ends with none of the layer's variables set and no
// operation made to fail.
class SettingsTest : public ::testing::Test {
  protected:
    // Clearing here as well as in TearDown keeps out variables exported by the shell that started
    // the test program.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Every PLATFORM_ variable goes, settings or not, so that the warnings
    // are those of the test's own names.
    static void clear() {
        // The names are copied out before anything is unset, because unsetenv changes the array
        // that environ points to and a loop still walking it could skip entries.
        std::vector<std::string> names;
        // The array ends with a null pointer. An entry has the form NAME=value: the 9 compared is
        // the length of "PLATFORM_", and strcspn gives the length up to the '=', so only the name
        // is kept.
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "PLATFORM_", 9) == 0)
                names.emplace_back(*entry, std::strcspn(*entry, "="));
        for (const std::string& name : names) unsetenv(name.c_str());
        reset();
    }

    // Reads the settings with one variable set.
    static bool readWith(const char* name, const char* value, Settings& settings,
                         std::string& error) {
        // The last argument makes setenv overwrite a value that is already there. Other variables
        // stay as they are, so the caller decides what else the read sees.
        setenv(name, value, 1);
        // The result is held until the variable is gone again, so that the next call in a loop of
        // cases starts without it, whether this read succeeded or not.
        const bool ok = readSettings(settings, error);
        unsetenv(name);
        return ok;
    }
};

// An unset choice shows up in three ways: optionals without a value, empty paths and empty sets.
// The show command has no empty state, so its default is a real command, 1, which is
// SW_SHOWNORMAL.
TEST_F(SettingsTest, NothingSetGivesTheDefaults) {
    Settings settings;
    std::string error;
    ASSERT_TRUE(readSettings(settings, error)) << error;
    EXPECT_EQ(settings.backend, Settings::BackendChoice::Default);
    EXPECT_FALSE(settings.script.has_value());
    EXPECT_FALSE(settings.client.has_value());
    EXPECT_EQ(settings.showCommand, 1);
    EXPECT_TRUE(settings.tracePath.empty());
    EXPECT_TRUE(settings.captureDir.empty());
    EXPECT_TRUE(settings.recordPath.empty());
    EXPECT_TRUE(settings.failing.none());
    EXPECT_TRUE(settings.warnings.empty());
}

// Each value must fail on its own, and the error must begin with the variable's name, quote the
// offending text and stay on one line of printable ASCII.
TEST_F(SettingsTest, BadValuesAreRefusedNamingTheSetting) {
    struct Case {
        const char* name;
        const char* value;
        // What the error must quote besides the setting's name.
        const char* mentioned;
    };
    // The quotes are part of the text looked for, which pins down where the quoted part starts and
    // ends. For a script it is the failing step alone, without the spaces around it: "ticks 1;
    // jump" must quote 'jump', and "trace " must quote 'trace'. The sizes with 16385 are one past
    // the largest side accepted.
    const Case cases[] = {
        {"PLATFORM_BACKEND", "x", "'x'"},
        {"PLATFORM_BACKEND", "Headless", "'Headless'"},
        {"PLATFORM_CLIENT", "12", "'12'"},
        {"PLATFORM_CLIENT", "-3x4", "'-3x4'"},
        {"PLATFORM_CLIENT", "640x", "'640x'"},
        {"PLATFORM_CLIENT", "x480", "'x480'"},
        {"PLATFORM_CLIENT", "640x480x2", "'640x480x2'"},
        {"PLATFORM_CLIENT", "16385x10", "'16385x10'"},
        {"PLATFORM_CLIENT", " 640x480", "' 640x480'"},
        {"PLATFORM_SHOW", "big", "'big'"},
        {"PLATFORM_FAIL", "NoSuchCall", "'NoSuchCall'"},
        {"PLATFORM_SCRIPT", "ticks -1", "'ticks -1'"},
        {"PLATFORM_SCRIPT", "ticks", "'ticks'"},
        {"PLATFORM_SCRIPT", "ticks 2 3", "'ticks 2 3'"},
        {"PLATFORM_SCRIPT", "ticks 1.5", "'ticks 1.5'"},
        {"PLATFORM_SCRIPT", "resize 5", "'resize 5'"},
        {"PLATFORM_SCRIPT", "resize 5 16385", "'resize 5 16385'"},
        {"PLATFORM_SCRIPT", "ticks 1; jump", "'jump'"},
        {"PLATFORM_SCRIPT", "capture", "'capture'"},
        {"PLATFORM_SCRIPT", "trace ", "'trace'"},
        {"PLATFORM_SCRIPT", "ticks 1; fingerprint ;", "'fingerprint'"},
        {"PLATFORM_SCRIPT", "close now", "'close now'"},
        // A control character in a value is shown escaped, so that the
        // error stays on one line.
        {"PLATFORM_BACKEND", "headless\n", "'headless\\x0A'"},
        {"PLATFORM_CLIENT", "640\rx480", "'640\\x0Dx480'"},
        {"PLATFORM_SHOW", "\tbig", "'\\x09big'"},
        {"PLATFORM_FAIL", "Line\nTo", "'Line\\x0ATo'"},
        {"PLATFORM_SCRIPT", "jump\nnow", "'jump\\x0Anow'"},
        // So are bytes above 0x7E, which need not be UTF-8.
        {"PLATFORM_CLIENT", "\xC3\xA9x\xFF", "'\\xC3\\xA9x\\xFF'"},
        {"PLATFORM_BACKEND", "\x7F\x80", "'\\x7F\\x80'"},
        {"PLATFORM_FAIL", "Line\xA0To", "'Line\\xA0To'"},
        {"PLATFORM_SCRIPT", "ticks \xB9", "'ticks \\xB9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        Settings settings;
        std::string error;
        EXPECT_FALSE(readWith(c.name, c.value, settings, error));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(std::string(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and would
        // pass the comparison unnoticed.
        for (const char byte : error) EXPECT_LT(static_cast<unsigned char>(byte), 0x7F) << error;
    }
}

// A value is quoted whole up to 200 bytes and cut after them, with its
// length, in every setting's error that quotes it.
TEST_F(SettingsTest, ALongValueIsCutInItsError) {
    struct Case {
        const char* name;
        // Only the first character is used; the loop below builds the real value by repeating it.
        std::string value;  // the same byte repeated, more than enough
        const char* after;  // what follows the quoted value
    };
    // Each byte is picked so that its repetition is refused at all three sizes, even the digits
    // given to PLATFORM_ZOOM and PLATFORM_START. The text after the value must follow the closing
    // quote, or the length note, directly.
    const Case cases[] = {
        {"PLATFORM_BACKEND", "w", " is not headless or window"},
        {"PLATFORM_CLIENT", "9", " is not WIDTHxHEIGHT"},
        {"PLATFORM_SHOW", "n", " is not normal"},
        {"PLATFORM_ZOOM", "1", " is not a whole number"},
        {"PLATFORM_START", "4", " is not N or N,paused"},
        {"PLATFORM_FAIL", "L", ""},
        {"PLATFORM_SCRIPT", "t", ": unknown step"},
    };
    for (const Case& c : cases) {
        // The limit itself, the first size beyond it, and one far beyond it.
        for (const std::size_t size : {std::size_t{200}, std::size_t{201}, std::size_t{102400}}) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(size) + " bytes");
            const std::string value(size, c.value[0]);
            Settings settings;
            std::string error;
            ASSERT_FALSE(readWith(c.name, value.c_str(), settings, error));
            const std::string start = std::string(c.name) + ": ";
            const std::string shown(200, c.value[0]);
            // At 200 bytes the value stands whole between its quotes. At 201 the first 200 bytes
            // are followed by "...' (201 bytes)", so the dots fall inside the quotes and the
            // length outside them.
            const std::string quoted =
                size == 200 ? "'" + shown + "'"
                            : "'" + shown + "...' (" + std::to_string(size) + " bytes)";
            EXPECT_TRUE(error.find(quoted + c.after) != std::string::npos) << error;
            // A run of 201 equal bytes anywhere would mean that the message also carries the value
            // uncut somewhere else.
            EXPECT_EQ(error.find(std::string(201, c.value[0])), std::string::npos);
        }
    }
}

// Accepted values are checked for what they turn into, including those at the edges of their
// ranges.
TEST_F(SettingsTest, GoodValuesAreReadRight) {
    struct Backend {
        const char* value;
        Settings::BackendChoice choice;
    };
    // A variable that is set but empty counts as no choice, the same as one that is not set.
    for (const Backend& b : {Backend{"headless", Settings::BackendChoice::Headless},
                             Backend{"window", Settings::BackendChoice::Window},
                             Backend{"", Settings::BackendChoice::Default}}) {
        Settings settings;
        std::string error;
        ASSERT_TRUE(readWith("PLATFORM_BACKEND", b.value, settings, error)) << error;
        EXPECT_EQ(settings.backend, b.choice) << b.value;
    }

    struct Client {
        const char* value;
        ClientSize size;
    };
    // Both ends of the range are included: 0 and 16384 are accepted, where 16385 is refused above.
    for (const Client& c :
         {Client{"640x480", {640, 480}}, Client{"0x0", {0, 0}}, Client{"16384x1", {16384, 1}}}) {
        Settings settings;
        std::string error;
        ASSERT_TRUE(readWith("PLATFORM_CLIENT", c.value, settings, error)) << error;
        ASSERT_TRUE(settings.client.has_value()) << c.value;
        EXPECT_EQ(*settings.client, c.size) << c.value;
    }

    struct Show {
        const char* value;
        int command;
    };
    for (const Show& s : {Show{"normal", SW_SHOWNORMAL}, Show{"minimized", SW_SHOWMINIMIZED},
                          Show{"maximized", SW_SHOWMAXIMIZED}, Show{"hidden", SW_HIDE}}) {
        Settings settings;
        std::string error;
        ASSERT_TRUE(readWith("PLATFORM_SHOW", s.value, settings, error)) << error;
        EXPECT_EQ(settings.showCommand, s.command) << s.value;
    }

    struct Start {
        const char* value;
        int tick;
        bool paused;
    };
    // The tick may stand alone, which leaves the program running, or be followed by ",paused".
    for (const Start& s : {Start{"0", 0, false}, Start{"40", 40, false},
                           Start{"40,paused", 40, true}, Start{"100000,paused", 100000, true}}) {
        Settings settings;
        std::string error;
        ASSERT_TRUE(readWith("PLATFORM_START", s.value, settings, error)) << error;
        EXPECT_EQ(settings.startTick, s.tick) << s.value;
        EXPECT_EQ(settings.startPaused, s.paused) << s.value;
    }

    // The path settings are set together and read in one call, which also shows that none lands in
    // another's field. They are not unset here; TearDown does that.
    Settings settings;
    std::string error;
    setenv("PLATFORM_TRACE", "/tmp/t.txt", 1);
    setenv("PLATFORM_CAPTURE", "frames", 1);
    setenv("PLATFORM_RECORD", "runs/spin.gif", 1);
    setenv("PLATFORM_FINGERPRINT", "frames.txt", 1);
    ASSERT_TRUE(readSettings(settings, error)) << error;
    EXPECT_EQ(settings.tracePath, "/tmp/t.txt");
    EXPECT_EQ(settings.captureDir, "frames");
    EXPECT_EQ(settings.fingerprintPath, "frames.txt");
    EXPECT_EQ(settings.recordPath, "runs/spin.gif");
}

TEST_F(SettingsTest, FailingOperationsAreTheOnesNamed) {
    Settings settings;
    std::string error;
    // Spaces around a name are dropped and the empty entries left by the trailing commas are
    // skipped, so this list holds exactly two names.
    ASSERT_TRUE(readWith("PLATFORM_FAIL", " SetTimer , LineTo,,", settings, error)) << error;
    // The lambda refers to settings rather than copying it, so after the second read below it
    // tests the new set. An operation's enum value is its bit's index.
    const auto named = [&](Operation operation) {
        return settings.failing.test(static_cast<std::size_t>(operation));
    };
    EXPECT_TRUE(named(Operation::SetTimer));
    EXPECT_TRUE(named(Operation::LineTo));
    EXPECT_EQ(settings.failing.count(), 2u);

    // A later list replaces the earlier one.
    ASSERT_TRUE(readWith("PLATFORM_FAIL", "BeginPaint", settings, error)) << error;
    EXPECT_TRUE(named(Operation::BeginPaint));
    // The same Settings was read into twice, so a count of 1 shows that SetTimer and LineTo are
    // gone.
    EXPECT_EQ(settings.failing.count(), 1u);
    // Reading is all it does: nothing fails until start-up applies the set.
    EXPECT_TRUE(failingOperations().none());
}

TEST_F(SettingsTest, AScriptIsParsedStepByStep) {
    Settings settings;
    std::string error;
    // Of the twelve pieces between semicolons, the one in ";;" is empty and gives no step, which
    // leaves eleven.
    ASSERT_TRUE(readWith("PLATFORM_SCRIPT",
                         " ticks 3;resize 640 480 ; expose;minimize; restore;maximize;;"
                         "capture out/frame one.png;trace t.txt;close;ticks 0; fingerprint f.txt",
                         settings, error))
        << error;
    ASSERT_TRUE(settings.script.has_value());
    using Kind = ScriptStep::Kind;
    const std::vector<ScriptStep>& steps = *settings.script;
    // The loop and the fixed indices below rely on this count, so a wrong one must stop the test
    // here.
    ASSERT_EQ(steps.size(), 11u);
    const Kind kinds[] = {Kind::Ticks,   Kind::Resize,   Kind::Expose,     Kind::Minimize,
                          Kind::Restore, Kind::Maximize, Kind::Capture,    Kind::Trace,
                          Kind::Close,   Kind::Ticks,    Kind::Fingerprint};
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].kind, kinds[i]) << i;
    EXPECT_EQ(steps[0].count, 3);
    EXPECT_EQ(steps[1].width, 640);
    EXPECT_EQ(steps[1].height, 480);
    // Everything after the step's word is one path, so the space inside it is kept.
    EXPECT_EQ(steps[6].path, "out/frame one.png");
    EXPECT_EQ(steps[7].path, "t.txt");
    // Zero ticks is a valid step, while a negative count is refused.
    EXPECT_EQ(steps[9].count, 0);
    EXPECT_EQ(steps[10].path, "f.txt");
}

// A PLATFORM_ name that is no setting is warned of, naming the setting it
// most likely meant, and changes nothing else: the run goes on with the
// settings that are there.
TEST_F(SettingsTest, ANameThatIsNoSettingIsWarnedOf) {
    // Warnings are compared whole, so this text must match the names and their order exactly; a
    // setting added to the list has to be added here too.
    const std::string known =
        "known: PLATFORM_BACKEND, PLATFORM_SCRIPT, PLATFORM_CLIENT, PLATFORM_SHOW, PLATFORM_FAIL, "
        "PLATFORM_TRACE, PLATFORM_CAPTURE, PLATFORM_FINGERPRINT, PLATFORM_RECORD, PLATFORM_ZOOM, "
        "PLATFORM_START";
    struct Case {
        const char* name;
        std::string warning;
    };
    // A suggestion tolerates a missing, changed or extra letter, and even the three extra ones of
    // PLATFORM_RECORDING. With nothing close enough, the warning lists the known names instead.
    const Case cases[] = {
        {"PLATFORM_CLIEN", "PLATFORM_CLIEN is not a setting; did you mean PLATFORM_CLIENT?"},
        {"PLATFORM_RECORDS", "PLATFORM_RECORDS is not a setting; did you mean PLATFORM_RECORD?"},
        {"PLATFORM_TRACES", "PLATFORM_TRACES is not a setting; did you mean PLATFORM_TRACE?"},
        {"PLATFORM_RECORDING",
         "PLATFORM_RECORDING is not a setting; did you mean PLATFORM_RECORD?"},
        {"PLATFORM_ZOMM", "PLATFORM_ZOMM is not a setting; did you mean PLATFORM_ZOOM?"},
        {"PLATFORM_FINGERPRNT",
         "PLATFORM_FINGERPRNT is not a setting; did you mean PLATFORM_FINGERPRINT?"},
        // Case is a slip like any other.
        {"PLATFORM_backend", "PLATFORM_backend is not a setting; did you mean PLATFORM_BACKEND?"},
        // Nothing near: SIZE is as far from SHOW as from anything.
        {"PLATFORM_SIZE", "PLATFORM_SIZE is not a setting; " + known},
        {"PLATFORM_", "PLATFORM_ is not a setting; " + known},
        {"PLATFORM_BACKEND_WINDOW", "PLATFORM_BACKEND_WINDOW is not a setting; " + known},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv(c.name, "x", 1);
        Settings settings;
        std::string error;
        EXPECT_TRUE(readSettings(settings, error)) << error;
        EXPECT_EQ(settings.warnings, std::vector<std::string>{c.warning});
        // Left set, this name would add a second warning to the next case, which expects exactly
        // one.
        unsetenv(c.name);
    }
}

// The names are set out of order on purpose: PLATFORM_TRACES comes first here and must be warned
// of last.
TEST_F(SettingsTest, WarningsComeInTheOrderOfTheNamesBesideTheSettings) {
    setenv("PLATFORM_TRACES", "t.txt", 1);
    setenv("PLATFORM_CLIEN", "400x300", 1);
    setenv("PLATFORM_CLIENT", "640x480", 1);
    setenv("PLATFORM_RECORDS", "typo.gif", 1);
    // Bytes a name should not have are shown as a value's are, and a name
    // too long to be a slip is cut and compared with nothing.
    setenv("PLATFORM_\x01\xC3\xA9", "x", 1);
    // 9 bytes of prefix and 300 letters make the 309 bytes the warning reports; its first 200 are
    // shown.
    const std::string longName = "PLATFORM_" + std::string(300, 'A');
    setenv(longName.c_str(), "x", 1);
    Settings settings;
    std::string error;
    ASSERT_TRUE(readSettings(settings, error)) << error;
    ASSERT_TRUE(settings.client.has_value());
    // The size comes from the properly named variable, not the 400x300 of the misspelt one beside
    // it.
    EXPECT_EQ(*settings.client, (ClientSize{640, 480}));
    EXPECT_TRUE(settings.recordPath.empty());
    EXPECT_TRUE(settings.tracePath.empty());
    // In the order of their bytes.
    ASSERT_EQ(settings.warnings.size(), 5u) << ::testing::PrintToString(settings.warnings);
    // Byte 0x01 sorts before the 'A' of the long name, and then come C, R and T.
    EXPECT_EQ(settings.warnings[0].rfind("PLATFORM_\\x01\\xC3\\xA9 is not a setting; ", 0), 0u)
        << settings.warnings[0];
    EXPECT_EQ(
        settings.warnings[1].rfind(longName.substr(0, 200) + "... (309 bytes) is not a "
                                                             "setting; known: PLATFORM_BACKEND, ",
                                   0),
        0u)
        << settings.warnings[1];
    EXPECT_EQ(settings.warnings[2],
              "PLATFORM_CLIEN is not a setting; did you mean PLATFORM_CLIENT?");
    EXPECT_EQ(settings.warnings[3],
              "PLATFORM_RECORDS is not a setting; did you mean PLATFORM_RECORD?");
    EXPECT_EQ(settings.warnings[4],
              "PLATFORM_TRACES is not a setting; did you mean PLATFORM_TRACE?");

    // A value refused does not lose them: they are read first.
    setenv("PLATFORM_ZOOM", "9", 1);
    // The same Settings is read into again, so a count that stays at 5 also shows that a read
    // replaces the earlier warnings instead of adding to them.
    EXPECT_FALSE(readSettings(settings, error));
    EXPECT_EQ(settings.warnings.size(), 5u);
}

}  // namespace
}  // namespace platform

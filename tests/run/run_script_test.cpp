// ./run as a newcomer meets it, in a scratch copy of the checkout with
// stand-ins on PATH: dpkg-query, id and apt-get say what the machine has
// and who runs it, so nothing is installed for real; cmake configures for
// real where the case is about configuring, and otherwise "builds" by
// copying the programs this build has already made, so nothing takes long.
// Copies rather than links: a case run as another user must reach them
// even where this build's own folder is closed to others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exercises.h"
#include "gif_image.h"
#include "program_run.h"
#include "test_dir.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeScript(const fs::path& file, const std::string& text) {
    std::ofstream(file) << "#!/bin/bash\n" << text;
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Stand-ins for the machine's tools. Each writes what it was asked into
// $STUB_LOG, one line a call.
void writeStubs(const fs::path& bin) {
    fs::create_directories(bin);
    // Installed unless the case says the machine is fresh; then installed
    // once apt-get has run.
    writeScript(bin / "dpkg-query", R"(
if [[ -n ${STUB_FRESH:-} && ! -e $STUB_DIR/installed ]]; then exit 1; fi
printf 'install ok installed'
)");
    writeScript(bin / "id", R"(
if [[ $1 == -u ]]; then echo "${STUB_UID:-0}"; else exec /usr/bin/id "$@"; fi
)");
    writeScript(bin / "apt-get", R"(
echo "apt-get $*" >>"$STUB_LOG"
[[ $* == *install* ]] && touch "$STUB_DIR/installed"
exit 0
)");
    // The build's own answer to whether anything needs building, which
    // changes nothing: up to date when the case says so.
    writeScript(bin / "ninja", R"(
[[ " $* " == *" -n "* ]] || exec /usr/bin/ninja "$@"
echo "ninja $*" >>"$STUB_LOG"
if [[ -n ${STUB_UP_TO_DATE:-} ]]; then echo "ninja: no work to do."; else echo "[1/1] ..."; fi
)");
    writeScript(bin / "dpkg", R"(
echo "dpkg $*" >>"$STUB_LOG"
)");
    writeScript(bin / "cmake", R"(
if [[ $1 == --build ]]; then
  echo "cmake build ${*:2}" >>"$STUB_LOG"
  if [[ -n ${STUB_BUILD_ERROR:-} ]]; then
    printf '%s\n' "$STUB_BUILD_ERROR"
    exit 1
  fi
  shift
  targets=()
  while (($#)); do
    if [[ $1 == --target ]]; then shift; while (($#)) && [[ $1 != -* ]]; do targets+=("$1"); shift; done
    else shift; fi
  done
  for target in "${targets[@]}"; do
    case $target in
      display_probe) place=tools ;;
      *) place=programs ;;
    esac
    mkdir -p "build/release/$place"
    cp -f "$REAL_BUILD/$place/$target" "build/release/$place/$target"
  done
  exit 0
fi
echo "cmake configure start $*" >>"$STUB_LOG"
sleep "${STUB_CONFIGURE_DELAY:-0}"
if [[ -n ${STUB_REAL_CONFIGURE:-} ]]; then
  "$REAL_CMAKE" "$@"
  status=$?
else
  mkdir -p build/release && touch build/release/build.ninja
  status=0
fi
echo "cmake configure end" >>"$STUB_LOG"
exit $status
)");
}

// The checkout's files without its builds, its outputs and the README's
// pictures, which nothing here looks at.
void copyCheckout(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "build" || name == "captures" || name == "recordings" || name == ".git")
            continue;
        if (name == "docs") {
            fs::create_directories(to / name);
            fs::copy(entry.path() / "CMakeLists.txt", to / name / "CMakeLists.txt");
            continue;
        }
        fs::copy(entry.path(), to / name,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// What ./run said, less the lines about building that only a first run
// in a checkout has.
std::vector<std::string> saysOf(const std::string& output) {
    std::vector<std::string> says;
    for (const std::string& line : linesOf(output))
        if (!line.starts_with("Configuring the build in ") && !line.starts_with("Building "))
            says.push_back(line);
    return says;
}

struct ScriptRun {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// A display number with no server behind it.
std::string deadDisplay() {
    for (int number = 97; number < 400; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
    return ":399";
}

class RunScript : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testing_support::currentTestDir();
        clone = dir / "clone";
        user = dir / "user";
        copyCheckout(SOURCE_DIR, clone);
        fs::create_directories(user);
        writeStubs(dir / "bin");
        log = dir / "calls.txt";
        std::ofstream(log).flush();
    }

    // The build's own programs, which the stand-in cmake links in.
    static fs::path realBuild() { return testing_support::programsDir().parent_path(); }

    // Starts `run ARGS` in `cwd` with the machine's environment less any
    // display and PLATFORM_ setting, plus `settings`.
    pid_t start(const std::vector<std::string>& args, const fs::path& cwd,
                std::map<std::string, std::string> settings, const std::string& name,
                fs::path script = {}) {
        settings["PATH"] = (dir / "bin").string() + ":/usr/local/bin:/usr/bin:/bin";
        settings["STUB_LOG"] = log.string();
        settings["STUB_DIR"] = dir.string();
        settings["REAL_BUILD"] = realBuild().string();
        settings["REAL_CMAKE"] = CMAKE_COMMAND;
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string key = text.substr(0, text.find('='));
            if (key.starts_with("PLATFORM_") || key == "DISPLAY" || key == "WAYLAND_DISPLAY" ||
                key == "XAUTHORITY" || settings.count(key))
                continue;
            environment.push_back(text);
        }
        for (const auto& [key, value] : settings) environment.push_back(key + "=" + value);
        std::vector<std::string> argv = asUser;
        argv.insert(argv.end(), {"/bin/bash", (script.empty() ? clone / "run" : script).string()});
        argv.insert(argv.end(), args.begin(), args.end());

        const std::string out = (dir / (name + ".out")).string();
        const std::string err = (dir / (name + ".err")).string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(cwd.c_str()) != 0) _exit(126);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> args2, env2;
            for (auto& word : argv) args2.push_back(word.data());
            args2.push_back(nullptr);
            for (auto& entry : environment) env2.push_back(entry.data());
            env2.push_back(nullptr);
            execve(args2[0], args2.data(), env2.data());
            _exit(127);
        }
        return pid;
    }

    ScriptRun finish(pid_t pid, const std::string& name) {
        ScriptRun result;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "./run did not end within a minute";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.output = testing_support::fileContents(dir / (name + ".out"));
        result.errors = testing_support::fileContents(dir / (name + ".err"));
        return result;
    }

    ScriptRun run(const std::vector<std::string>& args,
                  std::map<std::string, std::string> settings = {}, fs::path cwd = {},
                  fs::path script = {}) {
        const pid_t pid =
            start(args, cwd.empty() ? user : cwd, std::move(settings), "run", std::move(script));
        return finish(pid, "run");
    }

    std::vector<std::string> calls() const { return linesOf(testing_support::fileContents(log)); }

    // The packages of one group in the copy's list, as the install line
    // names them.
    std::string packagesOf(const std::string& group) const {
        std::ifstream list(clone / "tools" / "debian-packages.txt");
        std::string names;
        for (std::string line; std::getline(list, line);) {
            std::stringstream words(line);
            std::string package, which;
            if (!(words >> package >> which) || package.starts_with("#") || which != group)
                continue;
            names += (names.empty() ? "" : " ") + package;
        }
        return names;
    }

    fs::path dir, clone, user, log;
    // A command that runs ./run as another user, when a case needs one.
    std::vector<std::string> asUser;
};

// The usage line names the exercises' table's programs, in its order.
const std::string kUsage = [] {
    std::string names;
    for (const exercises::Exercise& exercise : exercises::kExercises)
        names += (names.empty() ? "" : " ") + std::string(exercise.name);
    return "usage: ./run [--record FILE.gif] PROGRAM   (PROGRAM: one of " + names +
           ")\n"
           "       ./run --web [PROGRAM]\n";
}();

// --help, wherever it stands, is the usage and a line for each option,
// and nothing else happens.
TEST_F(RunScript, HelpShowsTheUsageAndEveryOption) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"gridspin", "--help"}, {"--web", "-h"}}) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const ScriptRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(result.output.starts_with(kUsage)) << result.output;
        for (const char* option :
             {"\n  --record FILE.gif ", "\n  --web [PROGRAM] ", "\n  -h, --help "})
            EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(calls().empty()) << "nothing installed or built";
}

// On a machine without the build's packages: a user who is not root is
// told the lines that install them and nothing else happens; root gets
// them installed and the program runs.
TEST_F(RunScript, OnAFreshMachineTheBuildPackagesAreInstalledOrNamed) {
    const std::string build = packagesOf("build");
    ASSERT_NE(build.find("libgif-dev"), std::string::npos) << build;
    ASSERT_EQ(build.find("wine"), std::string::npos) << "only what the build needs";

    const ScriptRun user = run({"gridspin"}, {{"STUB_FRESH", "1"}, {"STUB_UID", "1000"}});
    EXPECT_EQ(user.exitCode, 1);
    EXPECT_EQ(user.output,
              "Missing packages. Install them with:\n"
              "  sudo apt-get update\n"
              "  sudo apt-get install -y --no-install-recommends " +
                  build + "\n");
    EXPECT_TRUE(calls().empty()) << "nothing installed or built";

    const ScriptRun root = run({"gridspin"}, {{"STUB_FRESH", "1"}, {"STUB_UID", "0"}});
    EXPECT_EQ(root.exitCode, 0) << root.errors;
    const std::vector<std::string> made = calls();
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0], "apt-get update -qq");
    EXPECT_EQ(made[1], "apt-get install -y -qq --no-install-recommends " + build);
    EXPECT_TRUE(root.output.starts_with("Installing: " + build + "\n")) << root.output;
    EXPECT_EQ(testing_support::readGif(clone / "captures" / "gridspin.gif").frames.size(), 101u);
}

// What went wrong in the build is shown as the build said it, and ./run
// stops there.
TEST_F(RunScript, AFailedBuildShowsTheBuildsOwnError) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string shown;  // what the build said
        std::string last;   // ./run's own line after it
    };
    std::ofstream(clone / "programs" / "CMakeLists.txt", std::ios::app)
        << "message(FATAL_ERROR \"this checkout is broken on purpose\")\n";
    const Case cases[] = {
        {"configuring",
         {{"STUB_REAL_CONFIGURE", "1"}},
         "this checkout is broken on purpose",
         "./run: configuring the build failed (above)"},
        {"compiling",
         {{"STUB_BUILD_ERROR",
           "FAILED: programs/CMakeFiles/gridspin.dir/gridspin.cpp.o\n"
           "programs/gridspin.cpp:3:1: error: expected unqualified-id\n"
           "ninja: build stopped: subcommand failed."}},
         "programs/gridspin.cpp:3:1: error: expected unqualified-id",
         "./run: building gridspin failed (above)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun result = run({"gridspin"}, c.settings);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.errors.find(c.shown), std::string::npos) << result.errors;
        EXPECT_TRUE(result.errors.ends_with(c.last + "\n")) << result.errors;
        EXPECT_FALSE(fs::exists(clone / "captures")) << "the program did not run";
    }
}

// The program runs in the user's folder: relative settings are theirs, and
// each path ./run prints opens from where they are.
TEST_F(RunScript, TheProgramRunsFromTheUsersFolder) {
    const ScriptRun traced = run({"meshtilt"}, {{"PLATFORM_TRACE", "rel.trace"}});
    ASSERT_EQ(traced.exitCode, 0) << traced.errors;
    const auto trace = testing_support::readLines(user / "rel.trace");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "# exit 0, 0 GDI objects left");
    EXPECT_FALSE(fs::exists(clone / "rel.trace"));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path cwd;
        std::string shown;     // the recording's path as ./run prints it
        fs::path script = {};  // ./run by another name
    };
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(clone / "run", dir / "elsewhere" / "run");
    const Case cases[] = {
        {"a recording of their own", {"--record", "out.gif", "meshtilt"}, user, "out.gif"},
        {"from the checkout itself", {"meshtilt"}, clone, "captures/meshtilt.gif"},
        {"from elsewhere", {"meshtilt"}, user, (clone / "captures" / "meshtilt.gif").string()},
        {"from the root folder", {"meshtilt"}, "/", (clone / "captures" / "meshtilt.gif").string()},
        {"through a link to ./run",
         {"meshtilt"},
         user,
         (clone / "captures" / "meshtilt.gif").string(),
         dir / "elsewhere" / "run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun result = run(c.args, {}, c.cwd, c.script);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const std::vector<std::string> lines = saysOf(result.output);
        ASSERT_EQ(lines.size(), 2u) << result.output;
        EXPECT_TRUE(lines[0].ends_with(", recorded to " + c.shown)) << lines[0];
        EXPECT_TRUE(lines[1].starts_with("Recorded meshtilt in " + c.shown + " ")) << lines[1];
        const fs::path opened =
            fs::path(c.shown).is_absolute() ? fs::path(c.shown) : c.cwd / c.shown;
        EXPECT_EQ(testing_support::readGif(opened).frames.size(), 101u);
    }
}

// The first run builds every program, so that each example that runs
// another one straight from the build works after it.
TEST_F(RunScript, TheFirstRunBuildsEveryProgram) {
    const ScriptRun result = run({"gridspin"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    for (const exercises::Exercise& exercise : exercises::kExercises)
        EXPECT_TRUE(fs::exists(clone / "build" / "release" / "programs" / exercise.name))
            << exercise.name;
}

// Window or headless is decided by whether a display answers, and one
// line says which and why.
TEST_F(RunScript, AWindowOnlyWhereADisplayAnswers) {
    const std::string dead = deadDisplay();
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string why;
    };
    const Case cases[] = {
        {"no display named", {}, "no display reachable (DISPLAY is not set)"},
        {"a display that does not answer",
         {{"DISPLAY", dead}},
         "no display reachable (cannot open DISPLAY=" + dead + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun result = run({"cloverspin"}, c.settings);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(saysOf(result.output).front(),
                  "./run: " + c.why +
                      ", so cloverspin runs headless: 10 s on its virtual clock, recorded to " +
                      (clone / "captures" / "cloverspin.gif").string());
        // Ten seconds of the clover: the first paint and 200 ticks of 50 ms.
        const testing_support::Gif gif =
            testing_support::readGif(clone / "captures" / "cloverspin.gif");
        ASSERT_EQ(gif.frames.size(), 201u);
        EXPECT_EQ(gif.frames[0].delay, 5);
    }

    if (!window_test::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    window_test::XServer server(window_test::XServer::Manager::None, dir);
    ASSERT_FALSE(server.display().empty());
    const ScriptRun shown = run({"--record", "shown.gif", "gridspin"},
                                {{"DISPLAY", server.display()}, {"PLATFORM_SCRIPT", "ticks 3"}});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_EQ(saysOf(shown.output),
              (std::vector<std::string>{"./run: DISPLAY=" + server.display() +
                                            " answers, so gridspin opens in a window; what it "
                                            "shows until you close it goes to shown.gif",
                                        "Recorded gridspin in shown.gif"}));
    EXPECT_GE(testing_support::readGif(user / "shown.gif").frames.size(), 4u);
}

// An X server that takes the connection and never answers is no display:
// after the 5 s the probe gives it, the program runs headless.
TEST_F(RunScript, ADisplayThatNeverAnswersIsNoDisplay) {
    if (!window_test::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    window_test::XServer server(window_test::XServer::Manager::None, dir);
    ASSERT_FALSE(server.display().empty());
    kill(server.serverPid(), SIGSTOP);
    const ScriptRun result = run({"gridspin"}, {{"DISPLAY", server.display()}});
    kill(server.serverPid(), SIGCONT);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(saysOf(result.output).front(),
              "./run: no display answers (DISPLAY=" + server.display() +
                  " did not answer within 5 s), so gridspin runs headless: 10 s on its virtual "
                  "clock, recorded to " +
                  (clone / "captures" / "gridspin.gif").string());
}

// Exactly one program name, and nothing else but ./run's own options:
// anything else is the usage line and exit code 2, before anything is
// installed or built.
TEST_F(RunScript, ExactlyOneProgramName) {
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    const Case cases[] = {
        {{"gridspin meshtilt"}, "./run: 'gridspin meshtilt' is not one of the programs\n"},
        {{"gridspin", "meshtilt"}, "./run: one program at a time, not 'gridspin' and 'meshtilt'\n"},
        {{}, "./run: which program?\n"},
        {{"Gridspin"}, "./run: 'Gridspin' is not one of the programs\n"},
        {{"gridspin", "--record"}, "./run: --record needs a file name\n"},
        {{"--record=", "gridspin"}, "./run: --record needs a file name\n"},
        {{"--fast", "gridspin"}, "./run: unknown option '--fast'\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += "[" + arg + "]";
        SCOPED_TRACE(shown);
        const ScriptRun result = run(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errors, c.why + kUsage);
        EXPECT_EQ(result.output, "");
    }
    EXPECT_TRUE(calls().empty()) << "nothing installed or built";
}

// Two first runs at once in a fresh checkout: the second waits for the
// first's configure (which really configures, slowed down so that the two
// meet) and then finds it done; both programs run.
TEST_F(RunScript, TwoFirstRunsAtOnceBothSucceed) {
    const std::map<std::string, std::string> settings{{"STUB_REAL_CONFIGURE", "1"},
                                                      {"STUB_CONFIGURE_DELAY", "1"}};
    const pid_t first = start({"gridspin"}, user, settings, "first");
    const pid_t second = start({"meshtilt"}, user, settings, "second");
    const ScriptRun a = finish(first, "first");
    const ScriptRun b = finish(second, "second");
    EXPECT_EQ(a.exitCode, 0) << a.errors;
    EXPECT_EQ(b.exitCode, 0) << b.errors;
    int configures = 0;
    for (const std::string& line : calls())
        if (line.starts_with("cmake configure start")) ++configures;
    EXPECT_EQ(configures, 1);
    EXPECT_NE((a.output + b.output).find("Waiting for another ./run or ./test"), std::string::npos)
        << a.output << b.output;
    EXPECT_EQ(testing_support::readGif(clone / "captures" / "gridspin.gif").frames.size(), 101u);
    EXPECT_EQ(testing_support::readGif(clone / "captures" / "meshtilt.gif").frames.size(), 101u);
}

// With everything built, ./run needs nothing of the checkout's but its
// programs, and no temporary folder: a checkout that belongs to someone
// else and a TMPDIR that does not exist are no matter. Where something does
// need building, a checkout the user cannot write is one line.
TEST_F(RunScript, NothingToBuildNeedsNoWritableCheckoutNorTemporaryFolder) {
    ASSERT_EQ(run({"gridspin"}, {{"PLATFORM_SCRIPT", "ticks 1"}}).exitCode, 0);
    // The checkout is root's, as the test's own files are; another user
    // can reach them and write only in its own folder.
    if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    for (fs::path folder = dir; folder != folder.parent_path(); folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        if (folder == dir.parent_path()) break;
    }
    fs::permissions(user, fs::perms::all);
    fs::permissions(log, fs::perms::all);
    const std::vector<std::string> nobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups", "--"};
    const std::map<std::string, std::string> headless{{"PLATFORM_BACKEND", "headless"},
                                                      {"PLATFORM_SCRIPT", "ticks 1"}};
    struct Case {
        const char* what;
        std::vector<std::string> asUser;
        std::map<std::string, std::string> settings;
        int exitCode;
        std::string errors;
    };
    const Case cases[] = {
        {"no temporary folder", {}, {{"TMPDIR", "/nonexistent"}, {"STUB_UP_TO_DATE", "1"}}, 0, ""},
        {"another user's checkout", nobody, {{"STUB_UP_TO_DATE", "1"}}, 0, ""},
        {"another user's checkout that needs building",
         nobody,
         {},
         1,
         "./run: cannot build in " + (clone / "build").string() + ": it is not writable by " +
             "nobody\n"},
        {"no temporary folder and something to build",
         {},
         {{"TMPDIR", "/nonexistent"}},
         1,
         "./run: cannot make a temporary file for the build's output in /nonexistent\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asUser = c.asUser;
        auto settings = headless;
        settings.insert(c.settings.begin(), c.settings.end());
        const fs::path gif = user / "out.gif";
        fs::remove(gif);
        const ScriptRun result = run({"--record", gif.string(), "gridspin"}, settings);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        EXPECT_EQ(result.errors, c.errors);
        if (c.exitCode == 0) {
            EXPECT_EQ(testing_support::readGif(gif).frames.size(), 2u);
        }
    }
}

}  // namespace

// However the device ends, its apps end with it, and what nobody reads stops nothing: `kt8 run`
// runs as a process of its own here, killed or signalled as a person or a shell would, or with
// its output going to a pipe whose reader has gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/device/EndingSignals.h"
#include "platform/foundation/DevicePaths.h"
#include "tests/device_process/MisbehavingApps.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TestDevice.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Patience for a loaded machine; the loops that use it stop as soon as they see what they wait for.
constexpr auto kPatience = 30s;

// `kt8 run` playing a script, started from `folder` with its output going to `output`, and with
// the signal dispositions of a program started from a terminal, whatever the test runner ignores.
// Killed, should the test end before it does.
class RunningDevice {
public:
    RunningDevice(const fs::path& root, const fs::path& script, const fs::path& folder, int output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t byDefault, none;
        sigemptyset(&byDefault);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&byDefault, signal);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &byDefault);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<std::string> words = {
            std::string(KT8_BIN_DIR) + "/kt8", "run", "--device", root.string(), "--script", script.string()};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningDevice() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RunningDevice(const RunningDevice&) = delete;
    RunningDevice& operator=(const RunningDevice&) = delete;

    pid_t pid() const { return pid_; }
    // Its wait status once it has ended, within `patience`.
    std::optional<int> endWithin(std::chrono::milliseconds patience) {
        for (const auto end = std::chrono::steady_clock::now() + patience; !status_;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else if (std::chrono::steady_clock::now() >= end)
                break;
            else
                std::this_thread::sleep_for(10ms);
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class DeviceEndingTest : public ::testing::Test {
protected:
    void SetUp() override {
        kt8::test::installMisbehavingApps(device);
        fs::create_directories(folder());
    }

    fs::path folder() const { return device.root() / "test-output"; }

    fs::path writeScript(const std::string& source) const {
        const fs::path file = device.root() / "test.kt8script";
        std::ofstream(file) << source;
        return file;
    }

    std::size_t logged(const std::string& words) const {
        std::ifstream log(device.hostPath(kt8::kSystemLogPath));
        std::size_t count = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find(words) != std::string::npos) ++count;
        return count;
    }

    // Waits until the device's log holds `count` lines with `words`; false when it never does.
    bool waitForLog(const std::string& words, std::size_t count, RunningDevice& run) const {
        for (const auto end = std::chrono::steady_clock::now() + kPatience; logged(words) < count;) {
            if (std::chrono::steady_clock::now() >= end || run.endWithin(0ms)) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // After the device has ended, nothing it started is left running once the kernel has taken
    // down what was killed.
    void expectNothingLeftOfTheDevice() const {
        for (const auto end = std::chrono::steady_clock::now() + kPatience;
             !kt8::test::aliveForDevice(device.root()).empty() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(kt8::test::aliveForDevice(device.root()).empty());
    }

    kt8::test::TestDevice device{32};
};

// A stubborn child in the background app, a hung app in front whose answer the script awaits:
// whatever signal ends the device, neither is left, and the device dies of that signal.
TEST_F(DeviceEndingTest, SignalsEndTheDeviceAndEveryAppWithIt) {
    const fs::path script = writeScript("open \"Forker\"\nopen \"Sleeper\"\ntap 160,284\n");
    for (const int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(kt8::device::signalName(signal));
        const std::size_t hungBefore = logged("hang-on-tap hangs");
        const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        RunningDevice run(device.root(), script, folder(), output);
        ::close(output);
        ASSERT_GT(run.pid(), 0);
        ASSERT_TRUE(waitForLog("hang-on-tap hangs", hungBefore + 1, run));
        const auto apps = kt8::test::childrenOf(run.pid());
        const auto forker = std::ranges::find_if(apps, [](pid_t pid) {
            return kt8::test::programOf(pid) == "kt8-misbehaving-app" && kt8::test::aliveInGroup(pid).size() == 2;
        });
        ASSERT_NE(forker, apps.end()) << "the Forker and its child are not running";

        ASSERT_EQ(::kill(run.pid(), signal), 0);
        const auto status = run.endWithin(kPatience);
        ASSERT_TRUE(status) << "the device did not end";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "wait status " << *status;
        expectNothingLeftOfTheDevice();
        if (signal != SIGKILL) {
            EXPECT_EQ(logged("Device: ended on " + kt8::device::signalName(signal) + ", its apps with it"), 1u);
        }
    }
}

// `kt8 run --script S 2>&1 | head -1`: once the reader has gone, every line the device and its
// apps write to it is dropped, and the script plays to its last line all the same, its log whole.
TEST_F(DeviceEndingTest, AScriptPlaysToItsEndWhenNobodyReadsWhatItPrints) {
    const fs::path script = writeScript(
        "open \"Forker\"\nscreenshot after-the-apps-line.png\nopen \"Crasher\"\ntap 160,284\n"
        "screenshot never.png\n");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    RunningDevice run(device.root(), script, folder(), pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(run.pid(), 0);
    const auto status = run.endWithin(kPatience);
    ASSERT_TRUE(status) << "the device did not end";
    // The crash fails the script's tap, and the device says so on its output and ends as a
    // failed script does, not of SIGPIPE.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_EQ(logged("fork-at-launch started its child"), 1u);
    EXPECT_TRUE(fs::exists(folder() / "after-the-apps-line.png"));
    EXPECT_EQ(logged("Device: Crasher (pid "), 1u);
    EXPECT_FALSE(fs::exists(folder() / "never.png"));
    expectNothingLeftOfTheDevice();
}

}  // namespace

/*
 * Starts a host program with pipes on its standard input and output and talks to it one line at a
 * time. The constructor spawns it, build writes a command and reads the answer, and quit sends the
 * last command, closes the pipes and collects the exit status. These share pid_, where -1 means
 * there is no process to talk to or wait for. runProgram stands apart: it runs a command through
 * the shell and gathers its output.
 */
#include "tests/support/HostProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kt8::test {

namespace {

// The pointers lead into the strings of `args`, which must stay alive and unchanged while the
// result is in use. The null at the end marks where the list stops.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// A process ended by a signal answers 128 plus its number, as shells do: SIGKILL, 9, gives 137. A
// failed wait gives -1.
int waitFor(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

HostProcess::HostProcess(int dataModel, const std::filesystem::path& device, const std::vector<std::string>& extra) {
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) return;
    std::vector<std::string> args = {std::string(KT8_BIN_DIR) + "/kt8-host" + std::to_string(dataModel), "--device",
                                     device.string(), "--stdin"};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string errors = (device / "host-stderr.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The child must not keep the test's end of its own input, or it would never see end of file
    // there.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    auto argv = argvOf(args);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    toHost_ = input[1];
    fromHost_ = ::fdopen(output[0], "r");
}

HostProcess::~HostProcess() { quit(); }

std::optional<Json> HostProcess::build(const std::string& orientation) {
    if (pid_ < 0 || !fromHost_) return std::nullopt;
    const std::string command = "build " + orientation + "\n";
    if (::write(toHost_, command.data(), command.size()) != static_cast<ssize_t>(command.size())) return std::nullopt;
    std::string line;
    char buffer[4096];
    // fgets stops at a full buffer as well as at a newline, so an answer longer than 4095
    // characters comes in pieces that are joined here.
    while (std::fgets(buffer, sizeof buffer, fromHost_)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') break;
    }
    return parseJson(line);
}

int HostProcess::quit() {
    // After a first quit this answers -1, which lets the destructor call it again without harm.
    if (pid_ < 0) return -1;
    static const char command[] = "quit\n";
    [[maybe_unused]] const ssize_t sent = ::write(toHost_, command, sizeof command - 1);
    ::close(toHost_);
    if (fromHost_) std::fclose(fromHost_);
    fromHost_ = nullptr;
    const int status = waitFor(pid_);
    pid_ = -1;
    return status;
}

std::optional<Json> buildOneKeyboard(int dataModel, const std::filesystem::path& device,
                                     const std::vector<std::string>& extra) {
    HostProcess host(dataModel, device, extra);
    auto keyboard = host.build();
    // The host must also end well: a keyboard from a host with a nonzero status is dropped.
    if (host.quit() != 0) return std::nullopt;
    return keyboard;
}

int runProgram(const std::vector<std::string>& argv, std::string* output) {
    std::string command;
    for (const std::string& a : argv) {
        command += "'";
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "' ";
    }
    command += "2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t n;
    // The output is read to its end even when nobody wants it, since a full pipe would block the
    // program.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace kt8::test

/*
 * Starts a program with `posix_spawn`, waits for it to end and turns its wait status into an exit
 * code. Printed output goes through a temporary file, which is read once the program has ended.
 */
#include "bench/RunProgram.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kt8::bench {

int runProgram(std::vector<std::string> args, std::string* printed, const std::vector<std::string>& extraEnvironment) {
    // The extra entries come first, so a lookup that takes the first match finds them before
    // inherited ones.
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // These pointers reach into the strings, which must stay unchanged until the spawn.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::filesystem::path capture =
        std::filesystem::temp_directory_path() / ("kt8-bench-out-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (printed) posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Stays -1 when the spawn fails, which `WIFEXITED` does not count as an exit, so the answer is
    // -1.
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (printed) {
        std::ifstream in(capture);
        printed->assign(std::istreambuf_iterator<char>(in), {});
        std::error_code ignored;
        std::filesystem::remove(capture, ignored);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kt8::bench

#include "bench/crop/CropProcess.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kt8::bench {

std::vector<std::string> kt8CropCommand(const std::filesystem::path& photo, const std::filesystem::path& out) {
    return {std::string(KT8_BENCH_BIN_DIR) + "/kt8-crop", photo.string(), "--out", out.string(),
            "--scale", kCropScale, "--rotate", kCropRadians};
}

int runProgram(std::vector<std::string> args, std::string* printed) {
    const std::filesystem::path capture =
        std::filesystem::temp_directory_path() / ("kt8-bench-out-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (printed) {
        std::ifstream in(capture);
        printed->assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ignored;
    std::filesystem::remove(capture, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kt8::bench

#pragma once
// Running another program from a benchmark, to its end.
#include <string>
#include <vector>

namespace kt8::bench {

// Runs `args` (the program's path first) with this process's environment plus `extraEnvironment`
// ("NAME=value" each); its standard output goes to `printed` when given, and stays this
// process's otherwise. Answers its exit status, or -1 when it could not run or did not exit.
int runProgram(std::vector<std::string> args, std::string* printed = nullptr,
               const std::vector<std::string>& extraEnvironment = {});

}  // namespace kt8::bench

// kt8-universal: writes a universal library from builds of a library for each data model, as the
// build makes the hook library that devices install.
//
//     kt8-universal OUTPUT MODEL=BUILD...     e.g. kt8-universal Keytint8.dylib 32=a/K.dylib 64=b/K.dylib
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UniversalLibrary.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    int dataModel;
    std::vector<std::uint8_t> bytes;
};

kt8::Result<Input> readInput(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view model = argument.substr(0, equals);
    if (equals == std::string_view::npos || (model != "32" && model != "64"))
        return kt8::Error("\"" + std::string(argument) + "\" is not 32=BUILD or 64=BUILD");
    const std::string path(argument.substr(equals + 1));
    std::ifstream in(path, std::ios::binary);
    if (!in) return kt8::Error("cannot read " + path + ": " + std::strerror(errno));
    return Input{model == "32" ? 32 : 64, {std::istreambuf_iterator<char>(in), {}}};
}

// Written beside the output and renamed over it, so that a failed run never leaves a file that
// looks newer than its builds.
kt8::Result<void> writeFile(const fs::path& output, const std::vector<std::uint8_t>& bytes) {
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) return kt8::Error("cannot write " + temporary.string() + ": " + std::strerror(errno));
    }
    std::error_code ec;
    fs::rename(temporary, output, ec);
    if (ec) return kt8::Error("cannot write " + output.string() + ": " + ec.message());
    return {};
}

int fail(const std::string& message) {
    std::cerr << "kt8-universal: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: kt8-universal OUTPUT MODEL=BUILD...");
    std::vector<Input> inputs;
    for (int i = 2; i < argc; ++i) {
        auto input = readInput(argv[i]);
        if (!input) return fail(input.error());
        inputs.push_back(std::move(*input));
    }
    std::vector<kt8::UniversalBuild> builds;
    for (const Input& input : inputs) builds.push_back({input.dataModel, input.bytes});
    const auto universal = kt8::writeUniversalLibrary(builds);
    if (!universal) return fail(universal.error());
    if (const auto written = writeFile(argv[1], *universal); !written) return fail(written.error());
    return 0;
}

// Writes the packets the protocol fuzzer starts from: every message of both directions, each
// with its fields at ordinary and at extreme values.
//   fuzz_wire_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/wire/Codec.h"

namespace {

namespace fs = std::filesystem;
using namespace kt8::wire;

// Writes one file per message. The number at the end of a file's name is the message's place in
// its list, counted from 1, so messages of one type don't overwrite each other: the two Touch
// seeds end in -2 and -3. It stops at the first message that does not encode, and files written
// before that stay.
template <typename Message>
bool save(const fs::path& folder, const std::vector<Message>& messages, const char* direction) {
    std::vector<std::byte> packet;
    int number = 0;
    for (const Message& message : messages) {
        if (!encode(message, packet)) return false;
        const fs::path file =
            folder / (std::string(direction) + "-" + nameOf(message) + "-" + std::to_string(++number));
        // The temporary stream closes at the end of this statement, and binary mode keeps the
        // packet's bytes unchanged on every platform.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_wire_seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    // The largest finite double. The Touch that uses it also holds -0.0, which equals 0.0 when
    // compared but has different bytes.
    const double huge = std::numeric_limits<double>::max();
    const std::vector<ToApp> toApps = {
        toApp::Hello{kVersion},
        toApp::Touch{0, TouchPhase::Began, 160, 284},
        toApp::Touch{-1, TouchPhase::Cancelled, -huge, -0.0},
        toApp::Scroll{10, 20, 0, -40},
        toApp::Turn{Orientation::LandscapeRight},
        toApp::Background{},
        toApp::Foreground{},
        toApp::FrameShown{1},
        toApp::Command{2, "tap \"Save\""},
        toApp::Ping{3},
        toApp::TypeText{"héllo"},
        toApp::PressKey{Key::Return},
    };
    // The areas touch the frame's edges: 1100 + 36 = 1136 and 600 + 40 = 640, while the third
    // frame repeats its last pixel, 1135,639, kMaxDamageRects times.
    const std::vector<ToDevice> toDevices = {
        toDevice::Hello{kVersion},
        toDevice::FrameBuffer{640, 1136},
        toDevice::Frame{1, 0, 640, 1136, 2560, {{0, 0, 640, 1136}}},
        toDevice::Frame{2, 1, 640, 1136, 2560, {{10, 1100, 60, 36}, {600, 40, 40, 40}}},
        toDevice::Frame{3, 0, 1136, 640, 4544, std::vector<PixelArea>(kMaxDamageRects, PixelArea{1135, 639, 1, 1})},
        toDevice::CommandDone{2, true, ""},
        toDevice::CommandDone{3, false, "no element titled \"Save\""},
        toDevice::Pong{4},
    };
    if (!save(folder, toApps, "to-app") || !save(folder, toDevices, "to-device")) {
        std::fprintf(stderr, "fuzz_wire_seeds: a seed does not encode\n");
        return 1;
    }
    return 0;
}

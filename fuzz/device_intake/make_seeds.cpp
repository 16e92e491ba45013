// Writes the inputs the device intake fuzzer starts from, in its steps (see fuzz_device_intake.cpp):
// an app's buffer and frames as a well-behaved app sends them, a buffer and a frame larger than the
// screen, and messages with descriptors they do not carry.
//   fuzz_device_intake_seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wire/Codec.h"

namespace {

namespace fs = std::filesystem;
using namespace kt8::wire;

// Descriptor specs: a sealable memfd of two phone surfaces, of a 3000 by 3000 screen, and pipes.
constexpr std::uint8_t kPhoneBuffer = 0 + 4 * 3;
constexpr std::uint8_t kGiantBuffer = 0 + 4 * 5;
constexpr std::uint8_t kPipeReadEnd = 2;
constexpr std::uint8_t kPipeWriteEnd = 3;
constexpr std::uint8_t kRead = 3;

class Input {
public:
    Input& packet(const ToDevice& message, const std::vector<std::uint8_t>& descriptors = {}) {
        std::vector<std::byte> bytes;
        if (!encode(message, bytes)) std::abort();
        out_.push_back(static_cast<std::uint8_t>(descriptors.size() << 2));
        out_.push_back(static_cast<std::uint8_t>(bytes.size()));
        out_.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
        for (std::byte b : bytes) out_.push_back(static_cast<std::uint8_t>(b));
        out_.insert(out_.end(), descriptors.begin(), descriptors.end());
        return *this;
    }
    Input& read() {
        out_.push_back(kRead);
        return *this;
    }
    void save(const fs::path& file) const {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out_.data()), static_cast<std::streamsize>(out_.size()));
    }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_device_intake_seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    using toDevice::Frame;
    using toDevice::FrameBuffer;
    using toDevice::Pong;
    Input()
        .packet(FrameBuffer{640, 1136}, {kPhoneBuffer})
        .packet(Frame{1, 0, 640, 1136, 2560, {{0, 0, 640, 1136}}})
        .read()
        .packet(Frame{2, 1, 1136, 640, 4544, {{10, 20, 30, 40}}})
        .packet(Frame{3, 0, 640, 1136, 2560, {}})
        .read()
        .save(folder / "frames");
    Input()
        .packet(FrameBuffer{3000, 3000}, {kGiantBuffer})
        .packet(Frame{1, 0, 3000, 3000, 12000, {}})
        .packet(FrameBuffer{640, 1136}, {kPhoneBuffer, kPipeReadEnd})
        .packet(FrameBuffer{640, 1136}, {kPhoneBuffer})
        .packet(Frame{2, 1, 640, 1136, 2560, {}})
        .save(folder / "giant-then-phone");
    Input()
        .packet(Pong{1}, {kPipeReadEnd, kPipeWriteEnd})
        .packet(toDevice::CommandDone{2, false, "no"},
                {kPhoneBuffer, kPhoneBuffer, kPhoneBuffer, kPhoneBuffer, kPhoneBuffer, kPhoneBuffer, kPhoneBuffer})
        .read()
        .packet(toDevice::Hello{}, {kPipeReadEnd})
        .save(folder / "stray-descriptors");
    return 0;
}

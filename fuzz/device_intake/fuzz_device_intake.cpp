// Drives what the device takes in from an app (AppConnection: the channel, the frame buffer and
// the frames) with any packets and descriptors an app could send, and checks after each input that
// the device holds no more than its bounds allow: while the app is connected, its socket and at
// most one frame buffer's descriptor, and no more mapped than two surfaces of the screen; once it
// has gone, nothing at all.
//
// An input is a run of steps, each begun by one byte `op`:
//   op % 4 == 3   the device reads what came (it also reads whenever the socket is full)
//   otherwise     a packet: its length in two bytes (little-endian, up to a little more than the
//                 longest packet), its bytes (fewer when the input ends), and (op / 4) % 8
//                 descriptors sent with it, each given by one byte: its kind (byte % 4: a memfd
//                 that can be sealed, one that cannot, a pipe's read end, its write end) and its
//                 size (memfds: byte / 4, one of kBufferSizes)
// The device's end is greeted with Hello before the first step.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/device/AppConnection.h"
#include "tests/support/RawPackets.h"

namespace {

using namespace kt8::wire;

constexpr ScreenPixels kScreen{640, 1136};
constexpr std::size_t kSurfaceBytes = std::size_t{kScreen.width} * kScreen.height * 4;
constexpr std::size_t kMostMappedBytes = kSurfaceBytes * toDevice::FrameBuffer::kSurfaces;
constexpr const char* kBufferName = "kt8-intake-fuzz";
// The sizes a sent memfd has: none, a page, one surface or two of the screen, and larger than any
// buffer the device takes (all sparse, so they cost nothing until written).
constexpr std::array<std::size_t, 8> kBufferSizes{0,
                                                  4096,
                                                  kSurfaceBytes,
                                                  kMostMappedBytes,
                                                  kMostMappedBytes + 1,
                                                  std::size_t{3000} * 3000 * 8,
                                                  std::size_t{8000} * 8000 * 8,
                                                  std::size_t{1} << 32};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_device_intake: %s\n", what.c_str());
    std::abort();
}

std::size_t openDescriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) fail("cannot list /proc/self/fd");
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(folder);
    return count - 1;  // the listing's own
}

// The bytes of this process's mappings of the buffers the fuzzer sends.
std::size_t mappedBufferBytes() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) fail("cannot read /proc/self/maps");
    std::size_t bytes = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        if (!std::strstr(line, kBufferName)) continue;
        unsigned long start = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx", &start, &end) == 2) bytes += end - start;
    }
    std::fclose(maps);
    return bytes;
}

// The bytes of an input, taken from the front.
class Steps {
public:
    explicit Steps(std::span<const std::uint8_t> input) : rest_(input) {}
    bool done() const { return rest_.empty(); }
    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    std::span<const std::uint8_t> bytes(std::size_t count) {
        const auto taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }

private:
    std::span<const std::uint8_t> rest_;
};

Descriptor memfd(std::size_t bytes, bool sealable) {
    Descriptor fd(::memfd_create(kBufferName, MFD_CLOEXEC | (sealable ? MFD_ALLOW_SEALING : 0u)));
    if (!fd || ::ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0) fail("cannot make a memfd");
    return fd;
}

// The descriptors to send with one packet, made as the input describes them.
std::vector<Descriptor> descriptorsFor(Steps& steps, std::size_t count) {
    std::vector<Descriptor> made;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t spec = steps.byte();
        const std::uint8_t kind = spec % 4;
        if (kind < 2) {
            made.push_back(memfd(kBufferSizes[(spec / 4) % kBufferSizes.size()], kind == 0));
            continue;
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) fail("cannot make a pipe");
        made.emplace_back(pipe[kind == 2 ? 0 : 1]);
        ::close(pipe[kind == 2 ? 1 : 0]);
    }
    return made;
}

bool sendPacket(int socket, std::span<const std::uint8_t> bytes, const std::vector<Descriptor>& descriptors) {
    std::vector<int> attached;
    for (const Descriptor& descriptor : descriptors) attached.push_back(descriptor.get());
    // A packet on a sequenced socket goes whole or not at all.
    return kt8::test::sendRawPacket(socket, std::as_bytes(bytes), attached, MSG_DONTWAIT);
}

// What the device may hold for one connected app, checked against what the process holds.
// `sending` is how many descriptors the fuzzer holds to send.
void checkBounds(const kt8::device::AppConnection& device, std::size_t descriptorsBefore, std::size_t sending) {
    // The device's end of the socket, the app's end (the fuzzer's), and one frame buffer.
    if (openDescriptors() > descriptorsBefore + 3 + sending) fail("the device keeps descriptors it was sent");
    if (device.mappedBytes() > kMostMappedBytes)
        fail("the device mapped " + std::to_string(device.mappedBytes()) + " bytes, more than two surfaces");
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (mappedBufferBytes() != (device.mappedBytes() + page - 1) / page * page)
        fail("the mappings are not the device's frame buffer");
    if (const kt8::gfx::Bitmap* frame = device.lastFrame()) {
        if (!fitsScreen(static_cast<std::uint32_t>(frame->width()), static_cast<std::uint32_t>(frame->height()),
                        kScreen))
            fail("the device took a frame larger than its screen");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t descriptorsBefore = openDescriptors();
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) fail("cannot make a socket pair");
        const Descriptor app(pair[1]);
        kt8::device::AppConnection device(Descriptor(pair[0]), kScreen);
        std::vector<std::byte> hello;
        if (!encode(toDevice::Hello{}, hello) ||
            !sendPacket(app.get(), {reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size()}, {}))
            fail("cannot greet the device");

        const auto read = [&](std::size_t sending) {
            device.read([](const ToDevice&) {});
            checkBounds(device, descriptorsBefore, sending);
        };
        Steps steps({data, size});
        while (!steps.done()) {
            const std::uint8_t op = steps.byte();
            if (op % 4 == 3) {
                read(0);
                continue;
            }
            const std::size_t length = (steps.byte() | std::size_t{steps.byte()} << 8) % (kMaxPacket + 16);
            const auto bytes = steps.bytes(length);
            const std::vector<Descriptor> descriptors = descriptorsFor(steps, (op / 4) % 8);
            // A full socket is emptied by the device's reading, as the device's loop would.
            if (!sendPacket(app.get(), bytes, descriptors)) {
                read(descriptors.size());
                (void)sendPacket(app.get(), bytes, descriptors);
            }
        }
        read(0);
    }
    // With the app gone, nothing of it is left.
    if (openDescriptors() != descriptorsBefore) fail("descriptors outlived the app's connection");
    if (mappedBufferBytes() != 0) fail("a frame buffer stayed mapped after the app's connection");
    return 0;
}

// What the device takes in from an app, with the test in the app's place: a frame buffer and
// frames are taken only when they fit the device's screen, held upright or on its side.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/device/AppConnection.h"
#include "tests/support/RawPackets.h"

namespace {

using namespace kt8::wire;
using kt8::device::AppConnection;

constexpr ScreenPixels kPhone{640, 1136};

std::vector<std::byte> encoded(const ToDevice& message) {
    std::vector<std::byte> packet;
    EXPECT_TRUE(encode(message, packet));
    return packet;
}

// The device's intake of one app, and the app's end of the socket, greeted.
class ConnectedApp {
public:
    ConnectedApp() {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        app = Descriptor(pair[1]);
        connection.emplace(Descriptor(pair[0]), kPhone);
        send(toDevice::Hello{});
    }

    void send(const ToDevice& message, std::vector<int> descriptors = {}) {
        ASSERT_TRUE(kt8::test::sendRawPacket(app.get(), encoded(message), descriptors));
    }
    // Offers a sealable buffer of two surfaces of `width` by `height` pixels.
    void offerBuffer(std::uint32_t width, std::uint32_t height) {
        const Descriptor buffer(::memfd_create("kt8-test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        ASSERT_EQ(::ftruncate(buffer.get(), off_t{width} * height * 4 * toDevice::FrameBuffer::kSurfaces), 0);
        send(toDevice::FrameBuffer{width, height}, {buffer.get()});
    }
    // Lets the device read all that was sent.
    void deviceReads() {
        pollfd ready{connection->socket(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1);
        connection->read([](const ToDevice&) {});
    }

    Descriptor app;
    std::optional<AppConnection> connection;
};

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

TEST(AppConnection, AFrameBufferIsTakenOnlyForAScreenThatFitsTheDevicesScreen) {
    const std::pair<Size, bool> cases[] = {
        {{640, 1136}, true},  {{1136, 640}, true},  {{320, 568}, true},    {{641, 1136}, false},
        {{640, 1137}, false}, {{1136, 641}, false}, {{3000, 3000}, false}, {{8000, 8000}, false},
    };
    for (const auto& [size, taken] : cases) {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        ConnectedApp app;
        app.offerBuffer(size.width, size.height);
        app.deviceReads();
        EXPECT_EQ(app.connection->mappedBytes(),
                  taken ? std::size_t{size.width} * size.height * 4 * toDevice::FrameBuffer::kSurfaces : 0);
    }
}

TEST(AppConnection, AFrameIsTakenOnlyWhenItFitsTheScreenAndItsSurface) {
    ConnectedApp app;
    app.offerBuffer(640, 1136);
    const std::pair<Size, bool> cases[] = {
        {{640, 1136}, true},  {{1136, 640}, true},  {{1, 1}, true},        {{641, 1136}, false},
        {{1137, 640}, false}, {{2272, 320}, false}, {{3000, 3000}, false},
    };
    std::uint32_t serial = 0;
    for (const auto& [size, taken] : cases) {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        const std::uint32_t before = app.connection->framesShown();
        app.send(toDevice::Frame{++serial, 0, size.width, size.height, size.width * 4, {}});
        app.deviceReads();
        EXPECT_EQ(app.connection->framesShown(), before + (taken ? 1 : 0));
        ASSERT_TRUE(app.connection->lastFrame());
        if (taken) {
            EXPECT_EQ(app.connection->lastFrame()->width(), int(size.width));
            EXPECT_EQ(app.connection->lastFrame()->height(), int(size.height));
        }
    }
}

}  // namespace

// The channel both ends use: messages arrive in the order they were sent, what the peer has no
// room for waits up to a bound, descriptors travel only with the messages that carry one, and a
// peer of another version is not heard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wire/Channel.h"
#include "tests/support/RawPackets.h"
#include "tests/support/ResultAssertions.h"

namespace {

using namespace kt8::wire;
using namespace std::chrono_literals;
using kt8::test::sendRawPacket;
using kt8::test::succeeded;

// Long enough for anything but a broken channel; a wait that succeeds returns at once.
constexpr auto kPatience = 10s;

// The listing opens a descriptor of its own, which is counted too. The result is therefore one too
// high each time, and the tests compare two counts and do not rely on one alone.
std::size_t openDescriptors() {
    namespace fs = std::filesystem;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Asking for the flags fails on a number that is not open. It says nothing about what is open
// there: a number closed and then given out again also counts as open, so check before opening
// anything else.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The descriptor numbers the next descriptors to arrive will be given, lowest first.
std::vector<int> nextFreeDescriptors(std::size_t count) {
    // The kernel gives out the lowest free number. The prediction holds as long as descriptor 0 is
    // open and nothing else in the process opens or closes one before the packet arrives.
    std::vector<int> numbers;
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(::dup(0));
    // Closed after the last dup and not one by one, or each dup would get the same number again.
    for (int n : numbers) ::close(n);
    return numbers;
}

// A descriptor changes its number on the way to the peer, so the inode is what shows that both
// refer to the same file.
ino_t inodeOf(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return info.st_ino;
}

// SOCK_SEQPACKET keeps each packet whole and in order, so one send is one receive. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value. Each Descriptor owns
// its end.
std::pair<Descriptor, Descriptor> socketPair() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    return {Descriptor(pair[0]), Descriptor(pair[1])};
}

// One wait and one receive. The result may be empty, so callers assert it before use. Refused
// packets ahead of a message do not call for a second call: the receive has to get past them.
template <typename Channel>
auto next(Channel& channel) {
    EXPECT_TRUE(channel.wait(kPatience));
    return channel.receive();
}

// The bytes of one message as a peer would put them on the socket, for tests that send without a
// channel.
std::vector<std::byte> encoded(const ToDevice& message) {
    std::vector<std::byte> packet;
    EXPECT_TRUE(succeeded(encode(message, packet)));
    return packet;
}

// Both ends, connected, each greeted by the other.
class ConnectedChannels : public ::testing::Test {
protected:
    // Constructing a channel is enough to send its greeting, so the tests can send at once without
    // an exchange first.
    ConnectedChannels() {
        auto [deviceEnd, appEnd] = socketPair();
        device.emplace(std::move(deviceEnd));
        app.emplace(std::move(appEnd));
    }
    std::optional<DeviceChannel> device;
    // Optional, so that a test can destroy one end and let the other notice.
    std::optional<AppChannel> app;
};

TEST_F(ConnectedChannels, MessagesArriveInTheOrderSentAfterTheGreeting) {
    const std::vector<ToApp> sent = {toApp::Touch{0, TouchPhase::Began, 1, 2}, toApp::Command{1, "wait"},
                                     toApp::Touch{0, TouchPhase::Ended, 1, 2}, toApp::Ping{2}, toApp::Background{}};
    for (const ToApp& message : sent) ASSERT_TRUE(succeeded(device->send(message)));
    for (const ToApp& expected : sent) {
        // The greeting is the first packet in the socket but is not handed out: the first message
        // to come back is the Touch.
        auto received = next(*app);
        ASSERT_TRUE(received) << app->endReason();
        EXPECT_TRUE(received->message == expected) << nameOf(received->message) << " for " << nameOf(expected);
        EXPECT_FALSE(received->descriptor);
    }
    // Known once the greeting has been read, which the first receive did on its way.
    EXPECT_EQ(app->peerVersion(), kVersion);
    EXPECT_FALSE(app->receive()) << "more arrived than was sent";
    EXPECT_FALSE(app->wait(1ms));

    ASSERT_TRUE(succeeded(app->send(toDevice::Pong{2})));
    auto pong = next(*device);
    ASSERT_TRUE(pong);
    EXPECT_TRUE(pong->message == ToDevice(toDevice::Pong{2}));
    EXPECT_EQ(app->refusedPackets(), 0u);
    EXPECT_EQ(device->refusedPackets(), 0u);
}

TEST_F(ConnectedChannels, TheLongestTextGoesOverWholeAndALongerOneIsRefusedAlone) {
    const std::string longest(kMaxText, 'l');
    ASSERT_TRUE(succeeded(device->send(toApp::Command{1, longest})));
    const auto refused = device->send(toApp::Command{2, longest + "!"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the Command's text is " + std::to_string(kMaxText + 1) +
                                   " bytes long, longer than the " + std::to_string(kMaxText) +
                                   " bytes a message may carry");
    // The text is measured before anything is sent, so the refusal costs that one message and not
    // the channel. The Ping sent next arrives directly after the first Command.
    EXPECT_TRUE(device->open());
    ASSERT_TRUE(succeeded(device->send(toApp::Ping{3})));

    auto first = next(*app);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->message == ToApp(toApp::Command{1, longest}));
    auto second = next(*app);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->message == ToApp(toApp::Ping{3}));
}

// A busy peer reads nothing for a while: what does not fit its socket waits in the channel, in
// order, descriptors and all, and goes out as the peer reads again.
TEST_F(ConnectedChannels, WhatThePeerHasNoRoomForWaitsAndFollowsInOrder) {
    const std::string line(1000, 'w');
    std::uint32_t sent = 0;
    // Nothing reads on the device's side, so the socket fills and messages begin to wait in the
    // channel. The bound ends the loop should that never happen.
    while (!app->hasWaiting() && sent < 100000)
        ASSERT_TRUE(succeeded(app->send(toDevice::CommandDone{++sent, true, line})));
    ASSERT_TRUE(app->hasWaiting()) << "the socket never filled";
    const int buffer = ::memfd_create("frames", MFD_CLOEXEC);
    ASSERT_GE(buffer, 0);
    ASSERT_TRUE(succeeded(app->send(toDevice::FrameBuffer{2, 2}, buffer)));
    // Taken before the close below, after which the number no longer stands for the buffer.
    const ino_t bufferInode = inodeOf(buffer);
    ::close(buffer);  // the waiting message keeps its own
    // Ten more behind the buffer, so that its place in the queue can be checked from both sides.
    for (int more = 0; more < 10; ++more) ASSERT_TRUE(succeeded(app->send(toDevice::CommandDone{++sent, true, line})));

    std::uint32_t expected = 1;
    bool bufferSeen = false;
    // One thread plays both ends: the device empties the socket, then the app refills it from what
    // waits.
    while (expected <= sent) {
        ASSERT_TRUE(device->wait(kPatience));
        while (auto received = device->receive()) {
            if (std::holds_alternative<toDevice::FrameBuffer>(received->message)) {
                // Ten messages followed the buffer, so the next serial due when it arrives is the
                // first of those ten. With 300 sent before it, sent ends at 310 and expected is
                // 301.
                EXPECT_EQ(expected, sent - 9) << "the frame buffer came out of its place";
                ASSERT_TRUE(received->descriptor);
                EXPECT_EQ(inodeOf(received->descriptor.get()), bufferInode);
                bufferSeen = true;
                // The buffer has no serial, so it must not advance the count.
                continue;
            }
            const auto* done = std::get_if<toDevice::CommandDone>(&received->message);
            ASSERT_TRUE(done) << nameOf(received->message);
            ASSERT_EQ(done->serial, expected);
            ++expected;
        }
        // The app sends nothing new here, so the waiting messages move on only when flushed.
        // Without this the device's next wait would run out.
        ASSERT_TRUE(succeeded(app->flush()));
    }
    EXPECT_TRUE(bufferSeen);
    EXPECT_FALSE(app->hasWaiting());
    EXPECT_TRUE(app->open());
}

TEST_F(ConnectedChannels, APeerThatLeavesTooMuchUnreadEndsTheChannel) {
    const std::string line(60000, 'o');
    std::size_t bytesSent = 0;
    // Starts out as a success, which lets the loop make its first send.
    kt8::Result<void> sent;
    for (std::uint32_t serial = 1; sent && serial < 10000; ++serial) {
        sent = device->send(toApp::Command{serial, line});
        bytesSent += line.size();
    }
    ASSERT_FALSE(sent);
    // The total includes what the socket took and the message that failed, so it has to exceed the
    // bound on what may wait in the channel. If it did not, the channel ended too soon.
    EXPECT_GT(bytesSent, kMaxWaitingBytes) << "the channel gave up before its bound";
    EXPECT_EQ(device->end(), DeviceChannel::End::Overflowed);
    EXPECT_EQ(sent.error(), "more than " + std::to_string(kMaxWaitingBytes) + " bytes were left unread");
    // Ending drops what was waiting; nothing is kept for a later flush.
    EXPECT_FALSE(device->hasWaiting());
    EXPECT_FALSE(device->send(toApp::Ping{1}));
}

TEST_F(ConnectedChannels, APeerThatClosesEndsTheChannel) {
    app.reset();
    // A close counts as something to wait for, so this returns true although no message will
    // follow. The receive is what finds the end.
    EXPECT_TRUE(device->wait(kPatience));
    EXPECT_FALSE(device->receive());
    EXPECT_EQ(device->end(), DeviceChannel::End::Closed);
    EXPECT_FALSE(device->send(toApp::Ping{1}));
}

TEST_F(ConnectedChannels, ADescriptorGoesOnlyWithTheKindThatCarriesOne) {
    const auto noDescriptor = app->send(toDevice::FrameBuffer{1, 1});
    ASSERT_FALSE(noDescriptor);
    EXPECT_EQ(noDescriptor.error(), "a FrameBuffer needs a descriptor");
    // Standard input serves as just some open descriptor.
    const auto strayDescriptor = app->send(toDevice::Pong{1}, STDIN_FILENO);
    ASSERT_FALSE(strayDescriptor);
    EXPECT_EQ(strayDescriptor.error(), "a Pong carries no descriptor");
    // Both mistakes are caught before anything reaches the socket, so the peer sees no trace of
    // them and the channel goes on.
    EXPECT_TRUE(app->open());
}

// The test speaks for the app, byte by byte, after a greeting of its own.
class ChannelWithARawPeer : public ::testing::Test {
protected:
    ChannelWithARawPeer() {
        auto [deviceEnd, appEnd] = socketPair();
        peer = std::move(appEnd);
        device.emplace(std::move(deviceEnd));
    }
    // Not part of the setup, because some tests need to choose the first packet themselves. A
    // failed ASSERT in here leaves this function but does not stop the calling test.
    void greet(std::uint32_t version = kVersion) {
        ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Hello{version})));
    }

    Descriptor peer;
    std::optional<DeviceChannel> device;
};

TEST_F(ChannelWithARawPeer, DescriptorsOnOtherKindsAndExtraOnesAreClosedOnArrival) {
    greet();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const Descriptor readEnd(pipe[0]), writeEnd(pipe[1]);
    // Taken with the sockets and the pipe already open, so a later count that differs means a
    // descriptor was kept or lost.
    const std::size_t before = openDescriptors();

    // A Pong with a descriptor: the Pong is heard, the descriptor closed.
    std::vector<int> numbers = nextFreeDescriptors(1);
    ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Pong{5}), std::vector{pipe[0]}));
    auto pong = next(*device);
    ASSERT_TRUE(pong);
    EXPECT_TRUE(pong->message == ToDevice(toDevice::Pong{5}));
    EXPECT_FALSE(pong->descriptor);
    // The number the passed descriptor would have been given. It must be free again by the time
    // the Pong is handed out.
    EXPECT_FALSE(isOpen(numbers[0]));
    EXPECT_EQ(openDescriptors(), before);

    // A frame buffer with two: the first is kept, the second closed.
    numbers = nextFreeDescriptors(2);
    ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::FrameBuffer{1, 1}), std::vector{pipe[0], pipe[1]}));
    auto buffer = next(*device);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(buffer->descriptor);
    // Numbers are given out in the order the descriptors were sent, so the lowest is the first.
    // The inode alone would not tell, since both ends of a pipe share one.
    EXPECT_EQ(buffer->descriptor.get(), numbers[0]);
    EXPECT_EQ(inodeOf(buffer->descriptor.get()), inodeOf(pipe[0]));
    EXPECT_TRUE(::fcntl(buffer->descriptor.get(), F_GETFD) & FD_CLOEXEC) << "it would leak into the next app started";
    EXPECT_FALSE(isOpen(numbers[1]));
    // The received message owns its descriptor, and letting go of it closes the descriptor.
    buffer.reset();
    EXPECT_EQ(openDescriptors(), before);

    // A packet that is refused lets go of what came with it.
    numbers = nextFreeDescriptors(1);
    ASSERT_TRUE(sendRawPacket(peer.get(), std::vector{std::byte{200}}, std::vector{pipe[0]}));
    // The refused packet yields no message, so a Pong is sent behind it to give the receive
    // something to return.
    ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Pong{6})));
    auto after = next(*device);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->message == ToDevice(toDevice::Pong{6}));
    EXPECT_FALSE(isOpen(numbers[0]));
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(device->refusedPackets(), 1u);
}

// However many descriptors come on one packet, even more than the channel makes room for (which
// the kernel cuts short), none but a frame buffer's first stays open, and that one only when it is
// handed out.
TEST_F(ChannelWithARawPeer, AsManyDescriptorsAsAPacketCarriesLeaveNoneOpen) {
    greet();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const Descriptor readEnd(pipe[0]), writeEnd(pipe[1]);
    const std::size_t before = openDescriptors();
    struct Case {
        const char* name;
        std::vector<std::byte> packet;
        std::size_t descriptors;
        // Whether a message with a descriptor should reach the test. The Pongs are still heard,
        // without one, and the last packet is not heard at all.
        bool handedOut;
    };
    // The kernel passes at most 253 descriptors on one message.
    const Case cases[] = {
        {"a Pong with two", encoded(toDevice::Pong{1}), 2, false},
        {"a Pong with as many as may come", encoded(toDevice::Pong{2}), 253, false},
        {"a frame buffer with as many as may come", encoded(toDevice::FrameBuffer{1, 1}), 253, true},
        {"a frame buffer with more than the channel makes room for", encoded(toDevice::FrameBuffer{1, 1}), 5, true},
        {"a packet that is no message, with many", {std::byte{200}}, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> first = nextFreeDescriptors(1);
        // The same pipe end many times over: each copy arrives under a number of its own and has
        // to be closed on its own.
        ASSERT_TRUE(sendRawPacket(peer.get(), c.packet, std::vector<int>(c.descriptors, pipe[0])));
        // Marks the end of the case, so the loop below stops whether the packet before it was
        // heard or refused.
        ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Pong{99})));
        std::optional<Received<ToDevice>> heard;
        bool handedOut = false;
        // Assigning the next message to heard releases the last one and closes its descriptor, so
        // after the marker the count is back where it was.
        while ((heard = next(*device)) && !(heard->message == ToDevice(toDevice::Pong{99}))) {
            if (!heard->descriptor) continue;
            handedOut = true;
            EXPECT_EQ(heard->descriptor.get(), first[0]);
            // One more than before, while the message is still held: the surplus descriptors are
            // gone before the message is handed out, not at some later time.
            EXPECT_EQ(openDescriptors(), before + 1);
        }
        ASSERT_TRUE(heard);
        EXPECT_FALSE(heard->descriptor);
        EXPECT_EQ(handedOut, c.handedOut);
        EXPECT_EQ(openDescriptors(), before);
    }
}

// Descriptors that come before the peer has greeted, or with a greeting that ends the channel,
// are closed with the packet.
TEST(ChannelGreeting, DescriptorsWithTheFirstPacketAreClosedWhateverItIs) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const Descriptor readEnd(pipe[0]), writeEnd(pipe[1]);
    const std::size_t before = openDescriptors();
    // A greeting that is accepted, one of another version, and a packet that is no greeting. None
    // yields a message: the first because a greeting is not handed out, the others because they
    // end the channel.
    for (const auto& first : {encoded(toDevice::Hello{kVersion}), encoded(toDevice::Hello{kVersion + 1}),
                              encoded(toDevice::FrameBuffer{1, 1})}) {
        auto [deviceEnd, appEnd] = socketPair();
        {
            DeviceChannel channel(std::move(deviceEnd));
            ASSERT_TRUE(sendRawPacket(appEnd.get(), first, std::vector<int>(3, pipe[0])));
            EXPECT_TRUE(channel.wait(kPatience));
            EXPECT_FALSE(channel.receive());
            // The count is the same in all three cases, so a channel that has ended still holds
            // its socket until it is destroyed at the end of this block.
            EXPECT_EQ(openDescriptors(), before + 2) << "the socket pair and nothing else";
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ChannelWithARawPeer, PacketsThatAreNoMessageAreDroppedAndTheNextIsHeard) {
    greet();
    // Each packet goes with the exact refusal it must leave behind. A read of the empty one
    // returns 0 bytes, just as a closed peer does, so the channel has to tell the two apart and
    // stay open.
    const std::vector<std::pair<std::vector<std::byte>, std::string>> packets = {
        {{}, "an empty packet"},
        {std::vector<std::byte>(kMaxPacket + 1, std::byte{103}),
         "a packet longer than " + std::to_string(kMaxPacket) + " bytes"},
        {encoded(toDevice::Hello{kVersion}), "a second Hello"},
        {encoded(toDevice::FrameBuffer{1, 1}), "a FrameBuffer without its descriptor"},
        {{std::byte{102}, std::byte{1}}, "Frame: the packet ends in the middle of it"},
    };
    for (const auto& [bytes, reason] : packets) {
        SCOPED_TRACE(reason);
        ASSERT_TRUE(sendRawPacket(peer.get(), bytes));
        // Shows that the refusal cost that packet alone: the next message is heard on the same
        // channel.
        ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Pong{7})));
        auto heard = next(*device);
        ASSERT_TRUE(heard) << device->endReason();
        EXPECT_TRUE(heard->message == ToDevice(toDevice::Pong{7}));
        EXPECT_EQ(device->lastRefusal(), reason);
    }
    // One refusal for each bad packet; the greeting and the Pongs between them add none.
    EXPECT_EQ(device->refusedPackets(), packets.size());
    EXPECT_TRUE(device->open());
}

TEST_F(ChannelWithARawPeer, APeerOfAnotherVersionIsNotHeard) {
    greet(kVersion + 1);
    // Already in the socket when the version is found to be wrong, and still not to be handed out,
    // as the last receive checks.
    ASSERT_TRUE(sendRawPacket(peer.get(), encoded(toDevice::Pong{1})));
    EXPECT_TRUE(device->wait(kPatience));
    EXPECT_FALSE(device->receive());
    EXPECT_EQ(device->end(), DeviceChannel::End::WrongVersion);
    // The version is kept although it ends the channel, and the reason below names it.
    EXPECT_EQ(device->peerVersion(), kVersion + 1);
    EXPECT_EQ(device->endReason(), "the other side speaks protocol version " + std::to_string(kVersion + 1) +
                                       ", this side version " + std::to_string(kVersion));
    EXPECT_FALSE(device->receive()) << "the Pong after the greeting was heard";
}

TEST_F(ChannelWithARawPeer, APeerThatDoesNotBeginWithHelloIsNotHeard) {
    const std::vector<std::pair<std::vector<std::byte>, std::string>> firsts = {
        {encoded(toDevice::Pong{1}), "the other side began with a Pong, not with Hello"},
        {{std::byte{200}}, "the other side did not begin with Hello (no message is of kind 200)"},
    };
    for (const auto& [first, reason] : firsts) {
        SCOPED_TRACE(reason);
        // A fresh pair for each case, since the first packet settles a channel for good.
        auto [deviceEnd, appEnd] = socketPair();
        DeviceChannel channel(std::move(deviceEnd));
        ASSERT_TRUE(sendRawPacket(appEnd.get(), first));
        // A proper greeting that comes second does not make up for the first packet.
        ASSERT_TRUE(sendRawPacket(appEnd.get(), encoded(toDevice::Hello{kVersion})));
        EXPECT_TRUE(channel.wait(kPatience));
        EXPECT_FALSE(channel.receive());
        EXPECT_EQ(channel.end(), DeviceChannel::End::WrongVersion);
        // No greeting was accepted, so there is no version to report, though the end is the same
        // as for a wrong one.
        EXPECT_FALSE(channel.peerVersion());
        EXPECT_EQ(channel.endReason(), reason);
    }
}

TEST_F(ChannelWithARawPeer, EachSideGreetsFirst) {
    std::array<std::byte, kMaxPacket> packet{};
    // Does not wait, so the greeting has to be in the socket by the time the constructor returns.
    // The peer has sent nothing yet, which shows that the channel does not wait to be greeted.
    const ssize_t got = ::recv(peer.get(), packet.data(), packet.size(), MSG_DONTWAIT);
    ASSERT_GT(got, 0);
    const auto hello = decode<ToApp>({packet.data(), static_cast<std::size_t>(got)});
    ASSERT_TRUE(succeeded(hello));
    EXPECT_TRUE(*hello == ToApp(toApp::Hello{kVersion}));
}

}  // namespace

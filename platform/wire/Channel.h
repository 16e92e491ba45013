#pragma once
// One end of the socket between the device and an app, the same on both sides: the device's end
// sends ToApp and hears ToDevice, the app's end the other way round.
//
// A channel greets its peer with Hello as soon as it is made and hears nothing else until the
// peer's Hello has come with the same version. It never waits to send: what the peer has no room
// for yet waits in the channel, in order, up to kMaxWaitingBytes, and goes out as the peer reads.
// A peer that lets more than that pile up ends the channel; what to do about it is the owner's.
//
// Descriptors travel only with the messages that carry one (FrameBuffer); any that come with
// another message, and any beyond the first, are closed as they arrive.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/wire/Codec.h"
#include "platform/wire/Descriptor.h"
#include "platform/wire/Messages.h"

namespace kt8::wire {

// The environment variable that tells an app which descriptor holds its end of the socket.
inline constexpr const char* kSocketVariable = "KT8_DEVICE_SOCKET";
// How much a peer may leave unread before the channel gives up on it. A person's mouse sends a
// few hundred small messages a second; this holds many seconds of them.
inline constexpr std::size_t kMaxWaitingBytes = 4 * 1024 * 1024;

// A message and the descriptor that came with it, for the kinds that carry one.
template <typename Message>
struct Received {
    Message message;
    Descriptor descriptor;
};

template <typename Outgoing, typename Incoming>
class Channel {
public:
    // Why a channel no longer carries anything.
    enum class End {
        None,          // it is open
        Closed,        // the peer closed its end, or the socket failed
        Overflowed,    // the peer left more than kMaxWaitingBytes unread
        WrongVersion,  // the peer speaks another version, or did not begin with Hello
    };

    // Takes a connected SOCK_SEQPACKET socket and greets the peer. Whether the socket blocks does
    // not matter: the channel never waits but in `wait`.
    explicit Channel(Descriptor socket);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    int descriptor() const { return socket_.get(); }
    bool open() const { return end_ == End::None; }
    End end() const { return end_; }
    // What ended the channel, for a person.
    const std::string& endReason() const { return endReason_; }
    // The version the peer greeted with, once it has (whether or not it is this side's).
    std::optional<std::uint32_t> peerVersion() const { return peerVersion_; }

    // Sends `message` with `attached` (borrowed; -1 for none), or lets it wait for room. Refused,
    // leaving the channel open, when the message cannot be encoded (a text over the limit) or
    // `attached` does not go with its kind; fails, ending the channel, when the peer has gone or
    // has left too much unread.
    Result<void> send(const Outgoing& message, int attached = -1);
    // Sends what waited, as far as the peer has room; fails once the channel has ended.
    Result<void> flush();
    bool hasWaiting() const { return !waiting_.empty(); }

    // The next message the peer sent, without waiting: nothing when none is there yet or the
    // channel has ended. A packet that is not a message is dropped and counted; the next is read.
    std::optional<Received<Incoming>> receive();
    // Waits up to `timeout` (for ever without one) until a message, or the peer's end, can be
    // read, sending what waited as the peer makes room; false when the time ran out first.
    bool wait(std::optional<std::chrono::milliseconds> timeout);

    // How many packets were dropped, and why the last one was.
    std::size_t refusedPackets() const { return refused_; }
    const std::string& lastRefusal() const { return lastRefusal_; }

private:
    struct Waiting {
        std::vector<std::byte> packet;
        Descriptor attached;
    };
    enum class Attempt { Sent, NoRoom, Failed };

    Attempt transmit(const std::vector<std::byte>& packet, int attached);
    Result<void> finish(End end, std::string reason);
    void refuse(std::string reason);
    // Takes the peer's Hello; false when the channel ended over it.
    bool greet(Result<Incoming> first);

    Descriptor socket_;
    End end_ = End::None;
    std::string endReason_;
    std::optional<std::uint32_t> peerVersion_;
    bool greeted_ = false;
    std::vector<std::byte> outgoing_;  // the packet being sent, kept to spare an allocation each time
    std::unique_ptr<std::byte[]> incoming_;
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;
    std::size_t refused_ = 0;
    std::string lastRefusal_;
};

// The device's end of an app's socket, and the app's end.
using DeviceChannel = Channel<ToApp, ToDevice>;
using AppChannel = Channel<ToDevice, ToApp>;

}  // namespace kt8::wire

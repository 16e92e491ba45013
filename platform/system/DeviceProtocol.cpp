/*
 * Turns a message into one packet and back: a fixed header, then the bytes of the text, with a
 * descriptor riding along as ancillary data when there is one. Sending builds the whole packet in
 * one buffer and passes it on in a single call. Receiving takes one packet, checks it as a whole
 * and only then fills in the caller's message. No state is kept between calls; a separate check
 * measures a frame's geometry against its buffer.
 */
#include "platform/system/DeviceProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace kt8::protocol {

namespace {

// Both ends are the same machine, so the fields go as they lie in memory; the size check below
// is what keeps a packet from another program out.
struct Wire {
    std::uint32_t kind;
    std::uint32_t serial;
    std::int32_t number[4];
    double point[4];
    // Repeats what the packet's size already implies; the receiver insists that the two agree
    // exactly.
    std::uint32_t textLength;
};

constexpr std::size_t kMaxPacket = sizeof(Wire) + kMaxText;

// The two directions are numbered in separate runs, so a value in the gap, such as 50, is refused,
// and so is 0. A kind added after the last of either run needs its bound moved here.
bool knownKind(std::uint32_t kind) {
    return (kind >= static_cast<std::uint32_t>(Kind::Touch) && kind <= static_cast<std::uint32_t>(Kind::Ping)) ||
           (kind >= static_cast<std::uint32_t>(Kind::FrameBuffer) && kind <= static_cast<std::uint32_t>(Kind::Pong));
}

}  // namespace

bool send(int socket, const Message& message, int descriptor) {
    Wire wire{};
    wire.kind = static_cast<std::uint32_t>(message.kind);
    wire.serial = message.serial;
    std::memcpy(wire.number, message.number, sizeof wire.number);
    std::memcpy(wire.point, message.point, sizeof wire.point);
    // Longer text is cut to the limit and still sent; the result does not tell the caller.
    const std::size_t textLength = std::min(message.text.size(), kMaxText);
    wire.textLength = static_cast<std::uint32_t>(textLength);

    std::vector<char> packet(sizeof wire + textLength);
    std::memcpy(packet.data(), &wire, sizeof wire);
    std::memcpy(packet.data() + sizeof wire, message.text.data(), textLength);

    iovec part{packet.data(), packet.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    // The ancillary macros read this buffer as a cmsghdr, so it needs that alignment and not just
    // a char's.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* attached = CMSG_FIRSTHDR(&header);
        attached->cmsg_level = SOL_SOCKET;
        attached->cmsg_type = SCM_RIGHTS;
        attached->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(attached), &descriptor, sizeof(int));
    }
    // A signal can interrupt the call before anything is sent, so only that failure is retried.
    // MSG_NOSIGNAL turns a vanished peer into a false result instead of a SIGPIPE that would end
    // the process.
    while (true) {
        if (::sendmsg(socket, &header, MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size())) return true;
        if (errno != EINTR) return false;
    }
}

ReadResult receive(int socket, Received& into) {
    // One byte more than the largest valid packet: an oversized one is either flagged as truncated
    // or fails the exact size check below.
    std::vector<char> packet(kMaxPacket + 1);
    iovec part{packet.data(), packet.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;

    ssize_t got;
    do got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    // On these early returns `into` is left exactly as the caller passed it.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::WouldBlock : ReadResult::Closed;
    if (got == 0) return ReadResult::Closed;

    into.descriptor = -1;
    // The descriptor is picked up before the packet is judged, because the kernel has already
    // opened it in this process and a refusal must close it.
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&into.descriptor, CMSG_DATA(c), sizeof(int));

    Wire wire;
    const auto size = static_cast<std::size_t>(got);
    bool wellFormed = size >= sizeof wire && !(header.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    if (wellFormed) {
        std::memcpy(&wire, packet.data(), sizeof wire);
        wellFormed = knownKind(wire.kind) && wire.textLength <= kMaxText && size == sizeof wire + wire.textLength;
        // NaN and infinity are refused here, so coordinates that reach the caller are finite.
        for (double p : wire.point) wellFormed = wellFormed && std::isfinite(p);
    }
    if (!wellFormed) {
        if (into.descriptor >= 0) ::close(into.descriptor);
        into.descriptor = -1;
        return ReadResult::Refused;
    }
    into.message.kind = static_cast<Kind>(wire.kind);
    into.message.serial = wire.serial;
    std::memcpy(into.message.number, wire.number, sizeof wire.number);
    std::memcpy(into.message.point, wire.point, sizeof wire.point);
    into.message.text.assign(packet.data() + sizeof wire, wire.textLength);
    return ReadResult::Message;
}

std::optional<std::size_t> frameBytes(std::int32_t width, std::int32_t height, std::int32_t stride,
                                      std::size_t capacity) {
    // The limits come before the arithmetic: with width at most 16384, width * 4 cannot overflow.
    // A 320 by 480 frame needs a stride of at least 1280, and at 1280 takes 614400 bytes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride < width * 4 || stride % 4 != 0)
        return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes > capacity) return std::nullopt;
    return bytes;
}

}  // namespace kt8::protocol

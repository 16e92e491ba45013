/*
 * Carries messages over a packet socket, blocking only in wait. A message goes straight to the
 * socket while the queue is empty and joins the queue otherwise; flush, which wait also calls,
 * empties it in order. Reading takes one packet at a time, gathers its descriptors, and lets
 * ordinary messages through only after greet has accepted the peer's Hello. Faults that end the
 * channel pass through finish, which makes open() false and so stops the loops, while a bad packet
 * after the greeting passes through refuse and costs only itself.
 */
#include "platform/wire/Channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace kt8::wire {

namespace {

// The socket's send buffer, asked for at once: the kernel caps it, and one packet of the largest
// size fits under its default already. A peer's unread packets count against this buffer.
constexpr int kSendBuffer = 1024 * 1024;
// Room for this many descriptors on one packet. The kernel closes any beyond the room itself
// (marking the packet MSG_CTRUNC) before they are ever ours; those within it are closed here.
constexpr std::size_t kDescriptorsRead = 4;

// The variant's kind is known only at run time, while carriesDescriptor answers per type, so the
// visit joins the two.
template <typename Message>
constexpr bool carriesDescriptorAt(const Message& message) {
    return std::visit([](const auto& m) { return carriesDescriptor<std::decay_t<decltype(m)>>(); }, message);
}

template <typename Message>
using HelloOf = std::variant_alternative_t<0, Message>;

// What a waiting message holds beyond its packet: its place in the queue and its allocation.
constexpr std::size_t kWaitingEntryBytes = 64;
// The same sum is added on queueing and taken off on sending, so the two must agree. A 36-byte
// packet counts as 100, which keeps a flood of tiny messages within the limit too.
std::size_t costOf(std::size_t packetBytes) { return packetBytes + kWaitingEntryBytes; }

}  // namespace

// The body has to use socket_, since the parameter has been moved from by then. The receive buffer
// is made once, at the largest packet size, and reused for each read.
template <typename Outgoing, typename Incoming>
Channel<Outgoing, Incoming>::Channel(Descriptor socket)
    : socket_(std::move(socket)), incoming_(std::make_unique<std::byte[]>(kMaxPacket)) {
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    // A fresh socket has room for the greeting; when the peer has gone already, this ends the channel.
    (void)send(HelloOf<Outgoing>{kVersion});
}

template <typename Outgoing, typename Incoming>
Result<void> Channel<Outgoing, Incoming>::send(const Outgoing& message, int attached) {
    if (!open()) return Error(endReason_);
    const bool carries = carriesDescriptorAt(message);
    // Both mismatches are caught before anything is encoded: a kind that needs a descriptor given
    // -1, and a kind that carries none given 0 or more.
    if (carries != (attached >= 0))
        return Error(std::string("a ") + nameOf(message) +
                     (carries ? " needs a descriptor" : " carries no descriptor"));
    if (auto encoded = encode(message, outgoing_); !encoded) return encoded;
    // A direct attempt is allowed only while nothing waits; otherwise this message would overtake
    // older ones.
    if (waiting_.empty()) {
        switch (transmit(outgoing_, attached)) {
        case Attempt::Sent: return {};
        case Attempt::Failed: return Error(endReason_);
        case Attempt::NoRoom: break;
        }
    }
    const std::size_t cost = costOf(outgoing_.size());
    // Reaching the limit exactly is still allowed; one byte more ends the channel and drops the
    // whole queue.
    if (waitingBytes_ + cost > kMaxWaitingBytes)
        return finish(End::Overflowed, "more than " + std::to_string(kMaxWaitingBytes) + " bytes were left unread");
    Descriptor copy;
    if (attached >= 0) {
        // The caller only lends `attached` and may close it after this returns, so a queued
        // message needs its own duplicate. If that fails, the message is not queued but the
        // channel stays open.
        copy = Descriptor(::fcntl(attached, F_DUPFD_CLOEXEC, 0));
        if (!copy) return Error(std::string("cannot keep the descriptor: ") + std::strerror(errno));
    }
    waiting_.push_back({std::move(outgoing_), std::move(copy)});
    outgoing_ = {};
    waitingBytes_ += cost;
    return {};
}

template <typename Outgoing, typename Incoming>
Result<void> Channel<Outgoing, Incoming>::flush() {
    while (open() && !waiting_.empty()) {
        Waiting& next = waiting_.front();
        const Attempt attempt = transmit(next.packet, next.attached.get());
        if (attempt == Attempt::NoRoom) break;
        // After Failed, finish has already emptied the queue and `next` refers to nothing, so it
        // may be touched only when the packet was sent. The loop then ends because open() is
        // false.
        if (attempt == Attempt::Sent) {
            waitingBytes_ -= costOf(next.packet.size());
            waiting_.pop_front();
        }
    }
    if (!open()) return Error(endReason_);
    return {};
}

template <typename Outgoing, typename Incoming>
typename Channel<Outgoing, Incoming>::Attempt Channel<Outgoing, Incoming>::transmit(
    const std::vector<std::byte>& packet, int attached) {
    iovec part{const_cast<std::byte*>(packet.data()), packet.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    // The kernel wants this buffer aligned as a cmsghdr. CMSG_SPACE counts the trailing padding
    // and CMSG_LEN does not: on 64-bit Linux one descriptor gives 24 and 20 bytes.
    alignas(cmsghdr) std::array<std::byte, CMSG_SPACE(sizeof(int))> control{};
    if (attached >= 0) {
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        cmsghdr* descriptor = CMSG_FIRSTHDR(&header);
        descriptor->cmsg_level = SOL_SOCKET;
        descriptor->cmsg_type = SCM_RIGHTS;
        descriptor->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(descriptor), &attached, sizeof(int));
    }
    while (true) {
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that could kill
        // the process. A SOCK_SEQPACKET packet goes whole or not at all, so there is no partial
        // count to handle.
        if (::sendmsg(socket_.get(), &header, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return Attempt::Sent;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Attempt::NoRoom;
        (void)finish(End::Closed, std::string("cannot send: ") + std::strerror(errno));
        return Attempt::Failed;
    }
}

template <typename Outgoing, typename Incoming>
std::optional<Received<Incoming>> Channel<Outgoing, Incoming>::receive() {
    while (open()) {
        iovec part{incoming_.get(), kMaxPacket};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) std::array<std::byte, CMSG_SPACE(sizeof(int) * kDescriptorsRead)> control{};
        header.msg_control = control.data();
        header.msg_controllen = control.size();

        // MSG_CMSG_CLOEXEC marks arriving descriptors close-on-exec at once, leaving no gap in
        // which another thread's fork and exec could inherit them.
        const ssize_t got = ::recvmsg(socket_.get(), &header, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
            (void)finish(End::Closed, std::string("cannot receive: ") + std::strerror(errno));
            return std::nullopt;
        }

        // Every descriptor that came is ours from here on: the first is kept for the message that
        // may carry it, and closed unless it is handed out; any other is closed at once.
        Descriptor first;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            // The length test keeps the unsigned subtraction below from wrapping. With two
            // descriptors on 64-bit Linux, cmsg_len is 24 and the header 16, so (24 - 16) / 4
            // gives 2.
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len < CMSG_LEN(0)) continue;
            const std::size_t inThis = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < inThis; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                // Owning the descriptor at once means that one not moved into `first` is closed at
                // the end of this round.
                Descriptor arrived(fd);
                if (!first) first = std::move(arrived);
            }
        }

        if (got == 0) {
            // A peer that closed reads as an empty packet too; only the hang-up tells them apart.
            pollfd state{socket_.get(), POLLIN | POLLRDHUP, 0};
            if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLRDHUP))) {
                (void)finish(End::Closed, "the other side closed its end");
                return std::nullopt;
            }
        }
        // A truncated packet is not decoded, since the buffer holds only its beginning.
        Result<Incoming> decoded = (header.msg_flags & MSG_TRUNC)
                                       ? Error("a packet longer than " + std::to_string(kMaxPacket) + " bytes")
                                       : decode<Incoming>({incoming_.get(), static_cast<std::size_t>(got)});
        // Before the greeting a bad packet ends the channel; after it, the same fault is only
        // counted.
        if (!greeted_) {
            if (!greet(std::move(decoded))) return std::nullopt;
            continue;
        }
        if (!decoded) {
            refuse(decoded.error());
            continue;
        }
        if (std::holds_alternative<HelloOf<Incoming>>(*decoded)) {
            refuse("a second Hello");
            continue;
        }
        Received<Incoming> received{std::move(*decoded), {}};
        if (carriesDescriptorAt(received.message)) {
            if (!first) {
                refuse(std::string("a ") + nameOf(received.message) + " without its descriptor");
                continue;
            }
            received.descriptor = std::move(first);
        }
        return received;
    }
    return std::nullopt;
}

template <typename Outgoing, typename Incoming>
bool Channel<Outgoing, Incoming>::greet(Result<Incoming> first) {
    const auto* hello = first ? std::get_if<HelloOf<Incoming>>(&*first) : nullptr;
    if (!hello) {
        (void)finish(End::WrongVersion,
                     first ? std::string("the other side began with a ") + nameOf(*first) + ", not with Hello"
                           : "the other side did not begin with Hello (" + first.error() + ")");
        return false;
    }
    // Stored before the comparison, so that peerVersion() also answers after a mismatch.
    peerVersion_ = hello->version;
    if (hello->version != kVersion) {
        (void)finish(End::WrongVersion, "the other side speaks protocol version " + std::to_string(hello->version) +
                                            ", this side version " + std::to_string(kVersion));
        return false;
    }
    greeted_ = true;
    return true;
}

template <typename Outgoing, typename Incoming>
bool Channel<Outgoing, Incoming>::wait(std::optional<std::chrono::milliseconds> timeout) {
    using Clock = std::chrono::steady_clock;
    // Fixing the deadline once keeps interrupted polls and flushes from starting the timeout
    // afresh.
    const std::optional<Clock::time_point> deadline = timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    while (open()) {
        int left = -1;
        if (deadline) {
            // Rounding up makes 0.4 ms left a wait of 1 ms rather than a poll that returns at
            // once. A deadline already past is raised to 0, because poll takes a negative timeout
            // as for ever.
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            left = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, remaining.count()));
        }
        // POLLOUT is asked for only while something waits; a socket with room is always writable,
        // and the loop would spin.
        pollfd watch{socket_.get(), static_cast<short>(POLLIN | (waiting_.empty() ? 0 : POLLOUT)), 0};
        const int ready = ::poll(&watch, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // the read that follows finds out what is wrong
        if (ready == 0) return false;
        if (watch.revents & POLLOUT) (void)flush();
        if (watch.revents & (POLLIN | POLLHUP | POLLERR)) return true;
    }
    // The channel has ended, perhaps in the flush above; true sends the caller on to receive,
    // which returns nothing.
    return true;
}

// The first end wins: later calls change neither the kind nor the reason. It returns an error in
// every case, so callers can return its result directly. The socket stays open until the channel
// is destroyed.
template <typename Outgoing, typename Incoming>
Result<void> Channel<Outgoing, Incoming>::finish(End end, std::string reason) {
    if (open()) {
        end_ = end;
        endReason_ = std::move(reason);
        waiting_.clear();
        waitingBytes_ = 0;
    }
    return Error(endReason_);
}

template <typename Outgoing, typename Incoming>
void Channel<Outgoing, Incoming>::refuse(std::string reason) {
    ++refused_;
    lastRefusal_ = std::move(reason);
}

// The member bodies live in this file, so a channel over other message types needs its own line
// here to link.
template class Channel<ToApp, ToDevice>;
template class Channel<ToDevice, ToApp>;

}  // namespace kt8::wire

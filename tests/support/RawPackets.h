#pragma once
// Sending bytes on a device socket as a peer that does not keep to the protocol would: any bytes
// as one packet, with any descriptors attached.
#include <sys/socket.h>

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

namespace kt8::test {

// True when the whole packet went. `flags` adds to MSG_NOSIGNAL (MSG_DONTWAIT, for a sender that
// must not wait for room).
inline bool sendRawPacket(int socket, std::span<const std::byte> bytes, std::span<const int> descriptors = {},
                          int flags = 0) {
    iovec part{const_cast<std::byte*>(bytes.data()), bytes.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    std::vector<std::byte> control(CMSG_SPACE(sizeof(int) * descriptors.size()));
    if (!descriptors.empty()) {
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        cmsghdr* attached = CMSG_FIRSTHDR(&header);
        attached->cmsg_level = SOL_SOCKET;
        attached->cmsg_type = SCM_RIGHTS;
        attached->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(attached), descriptors.data(), sizeof(int) * descriptors.size());
    }
    return ::sendmsg(socket, &header, MSG_NOSIGNAL | flags) == static_cast<ssize_t>(bytes.size());
}

}  // namespace kt8::test

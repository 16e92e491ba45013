/*
 * A thread polls the apps' descriptors and pushes one SDL event when any has news. It then watches
 * only the eventfd until `resume` hands it a fresh list, because unread data would make each
 * further poll return at once. `resume` and the destructor both wake it through that eventfd.
 */
#include "platform/device/AppWaker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kt8::device {

AppWaker::AppWaker()
    : eventType_(SDL_RegisterEvents(1)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread_([this] { run(); }) {}

AppWaker::~AppWaker() {
    // Set before the write, so the woken thread finds it when it tests its loop condition.
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
}

void AppWaker::resume(std::vector<int> descriptors) {
    {
        std::lock_guard lock(mutex_);
        descriptors_ = std::move(descriptors);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void AppWaker::run() {
    bool waitingForLoop = false;
    while (!stopping_) {
        std::vector<pollfd> watch{{wake_, POLLIN, 0}};
        if (!waitingForLoop) {
            std::lock_guard lock(mutex_);
            for (int descriptor : descriptors_) watch.push_back({descriptor, POLLIN, 0});
        }
        if (::poll(watch.data(), watch.size(), -1) <= 0) continue;
        if (watch[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading sets the counter back to zero, so several `resume` calls may merge into one
            // wake.
            [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
            waitingForLoop = false;
            continue;
        }
        for (std::size_t i = 1; i < watch.size(); ++i)
            if (watch[i].revents) {
                SDL_Event event{};
                event.type = eventType_;
                SDL_PushEvent(&event);
                waitingForLoop = true;
                break;
            }
    }
}

}  // namespace kt8::device

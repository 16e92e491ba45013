#pragma once
// Wakes the window's event loop when an app has something to say. SDL waits for its own events
// only, so a thread waits on the apps' descriptors and posts an SDL event when one has news; it then
// waits until the loop has read the news before it looks again, so a busy app cannot flood SDL.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kt8::device {

class AppWaker {
public:
    AppWaker();
    ~AppWaker();
    AppWaker(const AppWaker&) = delete;
    AppWaker& operator=(const AppWaker&) = delete;

    // The SDL event type posted when an app has news.
    Uint32 eventType() const { return eventType_; }
    // After the loop has read the apps' news: the descriptors to wait on from now.
    void resume(std::vector<int> descriptors);

private:
    void run();

    Uint32 eventType_;
    int wake_;  // an eventfd the loop writes to hand the thread new descriptors
    std::mutex mutex_;
    std::vector<int> descriptors_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kt8::device

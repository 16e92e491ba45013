/*
 * Work comes in through defer, which queues it, or after, which files it in a map sorted by due
 * time. One turn empties the queue, then runs due timers one by one, going back to the queue after
 * each. The map and the handles share a timer's state, and an empty work function there means it
 * has run or been cancelled. Cancelling therefore leaves the map alone, and turn sweeps out the
 * dead entries it passes.
 */
#include "platform/uikit/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/runtime/object.h"

namespace kt8 {

namespace {

class SteadyClock final : public RunLoopClock {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleepFor(double seconds) override {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

}  // namespace

std::shared_ptr<RunLoopClock> steadyClock() {
    static const std::shared_ptr<RunLoopClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

void TimerHandle::cancel() {
    if (state_) state_->work = nullptr;
}

bool TimerHandle::isPending() const { return state_ && state_->work; }

void RunLoop::defer(std::function<void()> work) {
    if (work) deferred_.push_back(std::move(work));
}

TimerHandle RunLoop::after(double seconds, std::function<void()> work) {
    if (!work) return {};
    const double delay = seconds > 0 ? seconds : 0;  // false for NaN too
    auto state = std::make_shared<TimerHandle::State>(TimerHandle::State{std::move(work)});
    // The running number keeps keys distinct; without it, emplace would drop a second timer due at
    // the same instant.
    timers_.emplace(std::make_pair(clock_->now() + delay, timersSet_++), state);
    return TimerHandle(state);
}

std::optional<double> RunLoop::secondsUntilNextTimer() const {
    for (const auto& [key, state] : timers_)
        if (state->work) return std::max(0.0, key.first - clock_->now());
    return std::nullopt;
}

void RunLoop::setClock(std::shared_ptr<RunLoopClock> clock) {
    if (!clock) clock = steadyClock();
    // Each timer keeps its remaining time: one due at 12 when the old clock reads 10 is refiled at
    // 102 if the new one reads 100.
    const double before = clock_->now(), after = clock->now();
    decltype(timers_) moved;
    for (auto& [key, state] : timers_)
        moved.emplace(std::make_pair(key.first - before + after, key.second), std::move(state));
    timers_ = std::move(moved);
    clock_ = std::move(clock);
}

bool RunLoop::turn() {
    const double now = clock_->now();
    // Timers numbered from here on were set during this turn and are stepped over, so a zero-delay
    // timer that sets itself again cannot hold the turn open.
    const std::uint64_t setBeforeTurn = timersSet_;
    bool changed = false;
    for (;;) {
        if (!deferred_.empty()) {
            NSAutoreleasePool pool;
            auto work = std::move(deferred_.front());
            deferred_.pop_front();
            work();
            changed = true;
            continue;
        }
        auto due = timers_.begin();
        while (due != timers_.end() && due->first.first <= now &&
               (!due->second->work || due->first.second >= setBeforeTurn)) {
            if (due->second->work)
                ++due;
            else
                due = timers_.erase(due);
        }
        if (due == timers_.end() || due->first.first > now) break;
        NSAutoreleasePool pool;
        // The state is emptied and the entry erased before the call, so the work sees its own
        // timer as no longer pending and may set or cancel timers freely.
        const auto work = std::exchange(due->second->work, nullptr);
        timers_.erase(due);
        work();
        changed = true;
    }
    return changed;
}

}  // namespace kt8

#pragma once
// The app's run loop: work deferred to its next turn and timers due on its clock, run in the order
// they were asked for, on the one thread the toolkit has. The application owns one and turns it
// after input; front ends ask it how long they may sleep.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace kt8 {

// Where the run loop reads the time and how it waits for it: the steady clock, or a clock that a
// test moves by hand so that timed behaviour runs without waiting.
class RunLoopClock {
public:
    virtual ~RunLoopClock() = default;
    // Seconds since a fixed moment of the clock's choosing.
    virtual double now() = 0;
    virtual void sleepFor(double seconds) = 0;
};

// The host's monotonic clock; it sleeps for real.
std::shared_ptr<RunLoopClock> steadyClock();

// A timer set with `performAfter`. Copies refer to the same timer; dropping every copy leaves it
// set, as the loop keeps it.
class TimerHandle {
public:
    TimerHandle() = default;
    // The work will not run, and what it holds is let go at once.
    void cancel();
    // Set, and neither run nor cancelled yet.
    bool isPending() const;

private:
    friend class RunLoop;
    struct State {
        std::function<void()> work;
    };
    explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class RunLoop {
public:
    // Runs `work` at the next turn.
    void defer(std::function<void()> work);
    // Runs `work` at the first turn once `seconds` have passed on the loop's clock; a delay that is
    // negative or not a number counts as none.
    TimerHandle after(double seconds, std::function<void()> work);
    // How long a front end may sleep before a timer is due: 0 when one is overdue, nothing when no
    // timer is set. Deferred work is never left waiting, as every turn runs it all.
    std::optional<double> secondsUntilNextTimer() const;
    RunLoopClock& clock() const { return *clock_; }
    // Replaces the clock (null restores the steady clock); timers keep the time they had left.
    void setClock(std::shared_ptr<RunLoopClock> clock);

    // One turn: deferred work (and what it defers), then the timers that were due when the turn
    // began. A timer set during the turn waits for the next one even when it is due at once.
    // Answers whether anything ran.
    bool turn();

private:
    std::deque<std::function<void()>> deferred_;
    // Ordered by due time, then by the order they were set in.
    std::map<std::pair<double, std::uint64_t>, std::shared_ptr<TimerHandle::State>> timers_;
    std::uint64_t timersSet_ = 0;
    std::shared_ptr<RunLoopClock> clock_ = steadyClock();
};

}  // namespace kt8

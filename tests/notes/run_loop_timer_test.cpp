// Timers of the app's run loop, on a clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/notes/NotesFixture.h"

namespace kt8::test {
namespace {

// The application is shared by the whole process, so each test lends it a clock of its own and
// takes it back afterwards.
class RunLoopTimers : public ::testing::Test {
protected:
    void SetUp() override { app->setClock(clock); }
    void TearDown() override {
        // Runs what is due while the test's clock and log still exist. Timers that are not due
        // stay set, and those made by `mark` hold `this`, so a test should leave none waiting.
        app->runPendingWork();
        app->setClock(nullptr);
    }
    // Sets a timer that appends `mark` to the log.
    TimerHandle mark(double seconds, std::string mark) {
        // The handle may be dropped, as most calls here do: that does not cancel the timer.
        return app->performAfter(seconds, [this, mark] { log += mark; });
    }

    UIApplication* app = UIApplication::sharedApplication();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::string log;
};

TEST_F(RunLoopTimers, RunOnceDueInTheOrderTheyFallDue) {
    mark(0.3, "c");
    mark(0.1, "a");
    mark(0.2, "b");
    mark(0.1, "A");  // due with "a", set after it
    // The result says whether anything ran; here nothing is due yet.
    EXPECT_FALSE(app->runPendingWork());
    EXPECT_EQ(log, "");
    EXPECT_NEAR(*app->secondsUntilNextTimer(), 0.1, 1e-9);

    // At 0.15 the two timers set for 0.1 are due, and "b", due at 0.2, has 0.05 left.
    clock->advance(0.15);
    EXPECT_TRUE(app->runPendingWork());
    EXPECT_EQ(log, "aA");
    EXPECT_NEAR(*app->secondsUntilNextTimer(), 0.05, 1e-9);

    clock->advance(1);
    EXPECT_EQ(*app->secondsUntilNextTimer(), 0) << "an overdue timer leaves no time to sleep";
    app->runPendingWork();
    EXPECT_EQ(log, "aAbc");
    EXPECT_FALSE(app->secondsUntilNextTimer());
}

// A NaN compares false with every number, so as a due time it could be neither reached nor put in
// order.
TEST_F(RunLoopTimers, DelaysBelowZeroOrNotANumberCountAsNone) {
    for (const double delay : {-5.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        log.clear();
        mark(delay, "x");
        EXPECT_EQ(*app->secondsUntilNextTimer(), 0) << delay;
        app->runPendingWork();
        EXPECT_EQ(log, "x") << delay;
    }
}

TEST_F(RunLoopTimers, ACancelledTimerNeverRunsAndLetsGoOfWhatItHeld) {
    const Ref<NSObject> held = adopt(NSObject::alloc());
    TimerHandle handle = app->performAfter(0.1, [held, this] { log += "ran"; });
    // A copy speaks of the same timer, so cancelling through one handle shows in the other. The
    // count of 2 is `held` itself and the one captured by the work.
    const TimerHandle copy = handle;
    EXPECT_TRUE(copy.isPending());
    EXPECT_EQ(held->retainCount(), 2u);

    handle.cancel();
    EXPECT_FALSE(copy.isPending());
    EXPECT_EQ(held->retainCount(), 1u);
    EXPECT_FALSE(app->secondsUntilNextTimer()) << "a cancelled timer is not waited for";
    clock->advance(1);
    EXPECT_FALSE(app->runPendingWork());
    EXPECT_EQ(log, "");
}

TEST_F(RunLoopTimers, ATimerRunLetsGoOfItsWorkAndIsNoLongerPending) {
    const Ref<NSObject> held = adopt(NSObject::alloc());
    // The empty function is there only for what it captures: once run, it must be destroyed, which
    // brings the count back to 1.
    const TimerHandle handle = app->performAfter(0, [held] {});
    app->runPendingWork();
    EXPECT_FALSE(handle.isPending());
    EXPECT_EQ(held->retainCount(), 1u);
    EXPECT_FALSE(TimerHandle().isPending());
}

TEST_F(RunLoopTimers, WorkSetDuringATurnWaitsForTheNextOneButDeferredCallsDoNot) {
    // Without this a timer that sets itself again at once would hold the loop for ever.
    app->performAfter(0, [this] {
        log += "timer ";
        app->performAfter(0, [this] { log += "next-turn "; });
        app->performOnMainThread([this] { log += "deferred "; });
    });
    EXPECT_TRUE(app->runPendingWork());
    EXPECT_EQ(log, "timer deferred ");
    EXPECT_TRUE(app->runPendingWork());
    EXPECT_EQ(log, "timer deferred next-turn ");
}

// Of 0.4 seconds 0.1 has passed, so 0.3 must be left. The new clock already reads 5000, and a due
// time carried over unchanged would look long overdue.
TEST_F(RunLoopTimers, AnotherClockKeepsTheTimeTimersHadLeft) {
    mark(0.4, "a");
    clock->advance(0.1);
    const auto later = std::make_shared<ManualClock>();
    later->advance(5000);
    app->setClock(later);
    EXPECT_NEAR(*app->secondsUntilNextTimer(), 0.3, 1e-9);
    later->advance(0.3);
    app->runPendingWork();
    EXPECT_EQ(log, "a");
}

TEST_F(RunLoopTimers, TheSteadyClockSleepsForReal) {
    app->setClock(nullptr);
    RunLoopClock& steady = app->clock();
    const double before = steady.now();
    steady.sleepFor(0.02);
    // Only the lower bound is checked, as a real sleep may last longer than asked.
    EXPECT_GE(steady.now() - before, 0.02);
}

}  // namespace
}  // namespace kt8::test

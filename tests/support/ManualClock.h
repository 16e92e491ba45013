#pragma once
// A run-loop clock for tests: it moves only when told to, or when the loop sleeps on it.
#include "platform/uikit/UIApplication.h"

namespace kt8::test {

class ManualClock final : public RunLoopClock {
public:
    double now() override { return now_; }
    void sleepFor(double seconds) override { advance(seconds); }
    void advance(double seconds) {
        if (seconds > 0) now_ += seconds;
    }

private:
    double now_ = 1000;
};

}  // namespace kt8::test

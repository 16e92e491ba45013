#pragma once
// Asserting that an operation succeeded, with its reason in the test's output when it did not:
// EXPECT_TRUE(succeeded(springboard.open("Notes"))).
#include <gtest/gtest.h>

#include "platform/foundation/Result.h"

namespace kt8::test {

template <typename T>
::testing::AssertionResult succeeded(const Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error();
}

}  // namespace kt8::test

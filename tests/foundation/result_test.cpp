/*
 * Checks a result type that holds either a value or the reason of a failure, and is true only for
 * a value. Small helper functions return such results, and the tests ask for truth first, then
 * read the value or the reason. They also cover passing a reason up through a result of another
 * type, assigning over an outcome, and moving a value out.
 */
#include "platform/foundation/Result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kt8 {
namespace {

Result<std::string> nameOf(int code) {
    if (code == 0) return std::string("none");
    return Error("no name for " + std::to_string(code));
}

Result<void> check(bool good) {
    if (!good) return Error("it is not good");
    return {};
}

// A step that stops at the first failure of the steps it takes, as callers chain them.
Result<int> lengthOfName(int code) {
    const auto name = nameOf(code);
    // The reason is wrapped anew because the two results hold different types, a string and an
    // int.
    if (!name) return Error(name.error());
    return static_cast<int>(name->size());
}

TEST(Result, HoldsTheValueGiven) {
    const auto name = nameOf(0);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "none");
    EXPECT_EQ(name->size(), 4u);
}

TEST(Result, HoldsTheReasonOfAFailure) {
    const auto name = nameOf(7);
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), "no name for 7");
}

// A string value and a string reason never pass for each other.
TEST(Result, AStringValueIsNotAFailure) {
    const Result<std::string> empty = std::string();
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
    // Even an empty reason makes a failure: the kind of outcome decides, not the text.
    const Result<std::string> failed = Error("");
    EXPECT_FALSE(failed);
}

TEST(Result, VoidIsDoneOrFailedWithAReason) {
    EXPECT_TRUE(check(true));
    const auto failed = check(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "it is not good");
}

TEST(Result, AFailurePassesUpUnchanged) {
    EXPECT_EQ(*lengthOfName(0), 4);
    const auto failed = lengthOfName(3);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no name for 3");
}

TEST(Result, AFailureReplacesAnEarlierOutcome) {
    Result<void> outcome = check(true);
    outcome = check(false);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "it is not good");
}

TEST(Result, MovesOutAValueThatCannotBeCopied) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(5);
    ASSERT_TRUE(made);
    // Moving the result before taking its value lets the pointer be moved out; a plain `*made`
    // would ask for a copy, which `unique_ptr` does not allow.
    const std::unique_ptr<int> taken = *std::move(made);
    EXPECT_EQ(*taken, 5);
}

TEST(Result, TheValueCanBeChangedInPlace) {
    Result<std::filesystem::path> path = std::filesystem::path("/a");
    *path /= "b";
    EXPECT_EQ(path->string(), "/a/b");
}

}  // namespace
}  // namespace kt8

/*
 * Checks plist::Value on its own, without any reader or writer: which type a constructor picks,
 * the range of Integer, what counts as equal, and lookup by key. The other plist tests compare
 * whole trees with this equality, so their results depend on the rules fixed here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/foundation/plist/value.h"

namespace {

using plist::Integer;
using plist::Type;
using plist::Value;

TEST(PlistValue, ConstructorsPickTheMatchingType) {
    EXPECT_EQ(Value().type(), Type::dictionary);
    EXPECT_EQ(Value(plist::Array{}).type(), Type::array);
    // A string literal is a pointer and would convert to bool by itself, so the string constructor
    // has to win.
    EXPECT_EQ(Value("text").type(), Type::string);
    EXPECT_EQ(Value(7).type(), Type::integer);
    EXPECT_EQ(Value(7u).type(), Type::integer);
    EXPECT_EQ(Value(1.5).type(), Type::real);
    EXPECT_EQ(Value(true).type(), Type::boolean);
    EXPECT_EQ(Value(plist::Date{}).type(), Type::date);
    EXPECT_EQ(Value(plist::Data{1, 2}).type(), Type::data);
}

TEST(PlistValue, IntegersKeepSignedAndUnsignedRanges) {
    const Integer minimum(std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(minimum.isNegative());
    EXPECT_EQ(minimum.asSigned(), std::numeric_limits<std::int64_t>::min());
    // An accessor gives nullopt when the number does not fit its type, instead of wrapping around.
    EXPECT_EQ(minimum.asUnsigned(), std::nullopt);

    const auto maximum = Integer::fromUnsigned(std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(maximum.isNegative());
    EXPECT_EQ(maximum.asSigned(), std::nullopt);
    EXPECT_EQ(maximum.asUnsigned(), std::numeric_limits<std::uint64_t>::max());

    // -1 and 2^64-1 share their bits but are different numbers.
    EXPECT_NE(Value(-1), Value(std::numeric_limits<std::uint64_t>::max()));
    // Equality goes by the number, so it makes no difference whether a signed or an unsigned value
    // was given.
    EXPECT_EQ(Value(5), Value(5u));
}

TEST(PlistValue, EqualityIsDeepAndTypeStrict) {
    const Value a = plist::Dictionary{{"list", plist::Array{1, "x"}}, {"flag", true}};
    Value b = a;
    EXPECT_EQ(a, b);
    const Value two = 2;
    (*b.get<plist::Dictionary>())["list"].get<plist::Array>()->push_back(two);
    // The change was made two levels down in the copy. This also shows that `b` does not share its
    // list with `a`.
    EXPECT_NE(a, b);
    EXPECT_NE(Value(1), Value(1.0));
    // A Date wraps a double, yet it stays a type of its own even when the numbers agree.
    EXPECT_NE(Value(1.0), Value(plist::Date{1.0}));
    EXPECT_NE(Value("1"), Value(1));
}

TEST(PlistValue, NotANumberEqualsItselfSoCopiesCompareEqual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A plain double comparison says that NaN differs from itself, and a tree holding one would
    // then differ from its own copy.
    EXPECT_EQ(Value(nan), Value(nan));
    EXPECT_EQ(Value(plist::Date{nan}), Value(plist::Date{nan}));
    EXPECT_NE(Value(nan), Value(0.0));
}

TEST(PlistValue, FindLooksUpDictionaryKeysOnly) {
    const Value dictionary = plist::Dictionary{{"r", 0.25}};
    ASSERT_NE(dictionary.find("r"), nullptr);
    EXPECT_EQ(*dictionary.find("r"), Value(0.25));
    EXPECT_EQ(dictionary.find("g"), nullptr);
    // Asking a value that is not a dictionary gives null, the same answer as for a missing key.
    EXPECT_EQ(Value(plist::Array{}).find("r"), nullptr);
}

}  // namespace

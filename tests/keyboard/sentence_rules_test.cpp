// Where shift comes on by itself and when a second space ends a sentence, from the text before
// the caret alone.
#include <gtest/gtest.h>

#include "platform/keyboard/SentenceRules.h"

namespace kt8 {
namespace {

TEST(SentenceRules, TheTextBeforeTheCaretTellsWhereASentenceStartsAndAWordEnds) {
    struct Case {
        const char* before;
        bool startsSentence;
        bool spaceEndsWord;
    };
    const Case cases[] = {
        {"", true, false},     {"\n", true, false},        {"s\n", true, false}, {". ", true, false},
        {"! ", true, false},   {"? ", true, false},        {"o", false, false},  {"o ", false, true},
        {"7 ", false, true},   {"\xC3\xA9 ", false, true},  // é
        {".", false, false},   {" ", false, false},        {"  ", false, false}, {", ", false, false},
        {"\n ", false, false}, {".\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.before)));
        EXPECT_EQ(startsSentence(c.before), c.startsSentence);
        EXPECT_EQ(spaceEndsWord(c.before), c.spaceEndsWord);
    }
}

}  // namespace
}  // namespace kt8

// The hooking service: which sends run a replacement, and what the slot holds when it runs.
#include "platform/runtime/substrate.h"
#include "tests/support/PlatformTest.h"

using platform_test::freshClass;
using platform_test::instanceOf;

namespace {

// The originals answer 1 and 3, and the replacements add 100 or 1000 to what their slot answers,
// so one number tells which functions a send went through.
int answerOne(id, SEL) { return 1; }
int answerThree(id, SEL) { return 3; }

// Globals, because a replacement is a plain function with nowhere else to keep its original. They
// outlive a test, so SetUp clears them.
IMP firstSlot = nullptr;
IMP secondSlot = nullptr;

// Replacements call through their slots as a hook library does; an empty slot shows as -1.
int firstReplacement(id self, SEL op) { return firstSlot ? 100 + kt8_callIMP<int>(firstSlot, self, op) : -1; }
int secondReplacement(id self, SEL op) { return secondSlot ? 1000 + kt8_callIMP<int>(secondSlot, self, op) : -1; }

SEL value() { return sel_registerName("value"); }
int valueOf(Class cls) { return objc_msgSend<int>(instanceOf(cls), value()); }

// Three classes cover the ways a send can meet a hook: base has its own method, heir only inherits
// it, and overrider replaces it with one that answers 3. They are made anew for each test because
// a hook changes the class itself.
class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        firstSlot = nullptr;
        secondSlot = nullptr;
        base = freshClass("HookBase");
        heir = freshClass("HookHeir", base);
        overrider = freshClass("HookOverrider", base);
        ASSERT_TRUE(class_addMethod(base, value(), kt8_imp(answerOne), methodEncodingOf<int, id, SEL>().c_str()));
        ASSERT_TRUE(
            class_addMethod(overrider, value(), kt8_imp(answerThree), methodEncodingOf<int, id, SEL>().c_str()));
    }

    Class base = nullptr;
    Class heir = nullptr;
    Class overrider = nullptr;
};

}  // namespace

TEST_F(HookTest, ReplacesTheClassAndHeirsThatDoNotOverride) {
    // Sends before the hook leave cached lookups that the hook must supersede.
    EXPECT_EQ(valueOf(heir), 1);
    EXPECT_EQ(valueOf(overrider), 3);

    MSHookMessageEx(base, value(), kt8_imp(firstReplacement), &firstSlot);

    EXPECT_EQ(firstSlot, kt8_imp(answerOne));
    EXPECT_EQ(valueOf(base), 101);
    EXPECT_EQ(valueOf(heir), 101);
    // This class is made after the hook and has no method of its own, so the lookup climbs through
    // heir to base: 100 + 1.
    EXPECT_EQ(valueOf(freshClass("HookLateHeir", heir)), 101);
    EXPECT_EQ(valueOf(overrider), 3);
}

TEST_F(HookTest, HookingAnInheritedMethodLeavesTheSuperclassAlone) {
    Class sibling = freshClass("HookSibling", base);
    EXPECT_EQ(valueOf(heir), 1);

    // heir has no method of its own here. The slot must still receive the inherited answerOne,
    // while the replacement lands on heir alone.
    MSHookMessageEx(heir, value(), kt8_imp(firstReplacement), &firstSlot);

    EXPECT_EQ(firstSlot, kt8_imp(answerOne));
    EXPECT_EQ(valueOf(heir), 101);
    EXPECT_EQ(valueOf(base), 1);
    EXPECT_EQ(valueOf(sibling), 1);
    EXPECT_EQ(class_getMethodImplementation(base, value()), kt8_imp(answerOne));
    EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(heir, value())),
                 method_getTypeEncoding(class_getInstanceMethod(base, value())));
}

TEST_F(HookTest, NothingToHookInstallsNothing) {
    SEL missing = sel_registerName("notImplementedHere");
    // Each row spoils one argument and leaves the other two usable, so a failure points at that
    // argument.
    const struct {
        const char* what;
        Class cls;
        SEL sel;
        IMP replacement;
    } cases[] = {
        {"null class", nullptr, value(), kt8_imp(firstReplacement)},
        {"no implementation", base, missing, kt8_imp(firstReplacement)},
        {"null replacement", base, value(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        firstSlot = nullptr;
        MSHookMessageEx(c.cls, c.sel, c.replacement, &firstSlot);
        EXPECT_EQ(firstSlot, nullptr);
        // A hook on a selector without a method must not add one, or the class would begin to
        // respond to it.
        EXPECT_FALSE(class_respondsToSelector(base, missing));
        EXPECT_EQ(valueOf(base), 1);
    }
}

TEST_F(HookTest, HookingTwiceChains) {
    MSHookMessageEx(base, value(), kt8_imp(firstReplacement), &firstSlot);
    MSHookMessageEx(base, value(), kt8_imp(secondReplacement), &secondSlot);

    EXPECT_EQ(firstSlot, kt8_imp(answerOne));
    // The second hook finds the first replacement in place and saves that as its original. A send
    // then runs secondReplacement, firstReplacement and answerOne: 1000 + 100 + 1 = 1101.
    EXPECT_EQ(secondSlot, kt8_imp(firstReplacement));
    EXPECT_EQ(valueOf(base), 1101);
    EXPECT_EQ(valueOf(heir), 1101);
    EXPECT_EQ(valueOf(overrider), 3);
}

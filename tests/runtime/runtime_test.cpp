// Classes by name, metaclasses, message send with inheritance, the lookup cache, and the
// type-encoding check of typed sends.
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cg/CGGeometry.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/PlatformTest.h"

using platform_test::freshClass;
using platform_test::instanceOf;

namespace {

// Comes out as i@: for an int result followed by the receiver and the selector, the two arguments
// each method function here starts with.
const std::string& intEncoding() { return methodEncodingOf<int, id, SEL>(); }

int answerOne(id, SEL) { return 1; }
int answerTwo(id, SEL) { return 2; }
int answerThree(id, SEL) { return 3; }
BOOL answerYes(id, SEL) { return YES; }
CGSize answerSize(id, SEL) { return CGSizeMake(320, 216); }
int addInts(id, SEL, int a, int b) { return a + b; }
// Method functions are plain functions without captured state, so the effect of touchBy is
// recorded in a global; a test must reset it before use.
int touches = 0;
void touchBy(id, SEL, int by) { touches += by; }

// Registering the same name again gives the same selector, so tests can call this wherever they
// need it.
SEL value() { return sel_registerName("value"); }

}  // namespace

TEST(Classes, LookUpByNameAndClassOfInstancesAndClasses) {
    EXPECT_EQ(objc_getClass("NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(objc_getClass(nullptr), nullptr);

    Class cls = freshClass("Named");
    // The name is read back from the class, so the check does not depend on how freshClass turns
    // its argument into a name.
    EXPECT_EQ(objc_getClass(class_getName(cls)), cls);

    Ref<NSObject> object = instanceOf(cls);
    EXPECT_EQ(object_getClass(object), cls);
    Class meta = object_getClass(cls);
    ASSERT_NE(meta, nullptr);
    EXPECT_NE(meta, cls);
    EXPECT_TRUE(class_isMetaClass(meta));
    EXPECT_FALSE(class_isMetaClass(cls));
    // Metaclasses inherit in parallel with their classes: the superclass of a metaclass is the
    // metaclass of the superclass, here NSObject's.
    EXPECT_EQ(class_getSuperclass(meta), object_getClass(NSObject::classObject()));
}

TEST(Classes, AnUnregisteredClassIsNotFoundByName) {
    const std::string name = platform_test::uniqueClassName("Pending");
    // Allocation creates the pair, but lookup by name finds it after registration.
    Class pending = objc_allocateClassPair(NSObject::classObject(), name.c_str());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(objc_getClass(name.c_str()), nullptr);
    objc_registerClassPair(pending);
    EXPECT_EQ(objc_getClass(name.c_str()), pending);
    // A name that is already registered is refused with a null class, so callers must check the
    // result.
    EXPECT_EQ(objc_allocateClassPair(NSObject::classObject(), name.c_str()), nullptr);
}

TEST(MessageSend, ClassMethodsLiveOnTheMetaclass) {
    Class cls = freshClass("WithClassMethod");
    // The class object is itself an instance of its metaclass, so a method added there answers
    // sends to the class.
    ASSERT_TRUE(class_addMethod(object_getClass(cls), value(), kt8_imp(answerTwo), intEncoding().c_str()));

    EXPECT_EQ(objc_msgSend<int>(cls, value()), 2);
    // The heir's metaclass inherits from that of cls, which is how class methods are inherited.
    EXPECT_EQ(objc_msgSend<int>(freshClass("ClassMethodHeir", cls), value()), 2);
    // Lookup for an instance follows the class chain and does not enter the metaclass, so the
    // selector is unknown here.
    EXPECT_THROW(objc_msgSend<int>(instanceOf(cls), value()), std::invalid_argument);
}

TEST(MessageSend, RootInstanceMethodsAnswerClassObjects) {
    // A root of its own keeps this method off NSObject, which the other tests share.
    Class root = objc_allocateClassPair(nullptr, platform_test::uniqueClassName("OwnRoot").c_str());
    objc_registerClassPair(root);
    ASSERT_TRUE(class_addMethod(root, value(), kt8_imp(answerThree), intEncoding().c_str()));
    // The search goes from the heir's metaclass to the root's metaclass and then to the root class
    // itself, so an instance method of the root answers a class object.
    EXPECT_EQ(objc_msgSend<int>(freshClass("BelowOwnRoot", root), value()), 3);
}

TEST(MessageSend, InheritedMethodsAndOverrides) {
    Class base = freshClass("Base");
    Class heir = freshClass("Heir", base);
    Class overrider = freshClass("Overrider", base);
    // The methods are added after the subclasses exist, so inheritance has to be resolved at send
    // time, not copied when a class is created.
    ASSERT_TRUE(class_addMethod(base, value(), kt8_imp(answerOne), intEncoding().c_str()));
    ASSERT_TRUE(class_addMethod(overrider, value(), kt8_imp(answerTwo), intEncoding().c_str()));

    EXPECT_EQ(objc_msgSend<int>(instanceOf(base), value()), 1);
    EXPECT_EQ(objc_msgSend<int>(instanceOf(heir), value()), 1);
    EXPECT_EQ(objc_msgSend<int>(instanceOf(overrider), value()), 2);
}

TEST(MessageSend, ArgumentsAndStructResultsPassThrough) {
    Class cls = freshClass("Adder");
    SEL add = sel_registerName("add:to:");
    SEL size = sel_registerName("size");
    ASSERT_TRUE(class_addMethod(cls, add, kt8_imp(addInts), methodEncodingOf<int, id, SEL, int, int>().c_str()));
    ASSERT_TRUE(class_addMethod(cls, size, kt8_imp(answerSize), methodEncodingOf<CGSize, id, SEL>().c_str()));
    // The temporary handle from instanceOf lives until the end of the full expression, so the
    // receiver outlasts the send.
    EXPECT_EQ(objc_msgSend<int>(instanceOf(cls), add, 40, 2), 42);
    EXPECT_EQ(objc_msgSend<CGSize>(instanceOf(cls), size), CGSizeMake(320, 216));
}

TEST(MessageSend, TheCacheSeesMethodsChangedAfterASend) {
    Class base = freshClass("CachedBase");
    Class heir = freshClass("CachedHeir", base);
    Ref<NSObject> object = instanceOf(heir);
    SEL late = sel_registerName("addedLater");

    // The failed send comes first on purpose: a remembered miss must not hide the method added to
    // the base next.
    EXPECT_THROW(objc_msgSend<int>(object, late), std::invalid_argument);
    ASSERT_TRUE(class_addMethod(base, late, kt8_imp(answerOne), intEncoding().c_str()));
    EXPECT_EQ(objc_msgSend<int>(object, late), 1);

    // The heir's cache now holds the inherited method; each change below must win over it.
    ASSERT_TRUE(class_addMethod(heir, late, kt8_imp(answerTwo), intEncoding().c_str()));
    EXPECT_EQ(objc_msgSend<int>(object, late), 2);
    // Replacing returns the implementation that was there before, here the one added just above.
    EXPECT_EQ(class_replaceMethod(heir, late, kt8_imp(answerThree), intEncoding().c_str()), kt8_imp(answerTwo));
    EXPECT_EQ(objc_msgSend<int>(object, late), 3);
    // The changes to the heir leave the base's own method as it was.
    EXPECT_EQ(objc_msgSend<int>(instanceOf(base), late), 1);
}

TEST(MessageSend, ReplacingAnInheritedMethodInTheSuperclassReachesCachedHeirs) {
    Class base = freshClass("ReplacedBase");
    Class heir = freshClass("ReplacedHeir", base);
    Ref<NSObject> object = instanceOf(heir);
    ASSERT_TRUE(class_addMethod(base, value(), kt8_imp(answerOne), intEncoding().c_str()));
    EXPECT_EQ(objc_msgSend<int>(object, value()), 1);

    // The change is made in base, while the send above went through heir. Clearing just the cache
    // of the changed class would leave the old answer in place for the heir.
    EXPECT_EQ(class_replaceMethod(base, value(), kt8_imp(answerTwo), intEncoding().c_str()), kt8_imp(answerOne));
    EXPECT_EQ(objc_msgSend<int>(object, value()), 2);
}

TEST(MessageSend, ReplacingAMethodTheClassLacksAddsIt) {
    Class base = freshClass("AddByReplaceBase");
    Class heir = freshClass("AddByReplaceHeir", base);
    ASSERT_TRUE(class_addMethod(base, value(), kt8_imp(answerOne), intEncoding().c_str()));

    // The result is null because the heir had no method of its own; the inherited one does not
    // count as replaced and still answers for the base.
    EXPECT_EQ(class_replaceMethod(heir, value(), kt8_imp(answerTwo), intEncoding().c_str()), nullptr);
    EXPECT_EQ(objc_msgSend<int>(instanceOf(heir), value()), 2);
    EXPECT_EQ(objc_msgSend<int>(instanceOf(base), value()), 1);
}

TEST(AddMethod, RefusesASelectorTheClassHasAndAcceptsAnInheritedOne) {
    Class base = freshClass("AddBase");
    Class heir = freshClass("AddHeir", base);
    ASSERT_TRUE(class_addMethod(base, value(), kt8_imp(answerOne), intEncoding().c_str()));

    // A refused add reports false and keeps the existing implementation, so changing a method
    // takes class_replaceMethod.
    EXPECT_FALSE(class_addMethod(base, value(), kt8_imp(answerTwo), intEncoding().c_str()));
    EXPECT_EQ(class_getMethodImplementation(base, value()), kt8_imp(answerOne));
    EXPECT_EQ(objc_msgSend<int>(instanceOf(base), value()), 1);

    // Only methods of the class itself block an add, so the heir can override what it inherits.
    EXPECT_TRUE(class_addMethod(heir, value(), kt8_imp(answerTwo), intEncoding().c_str()));
    EXPECT_EQ(objc_msgSend<int>(instanceOf(heir), value()), 2);
    EXPECT_EQ(objc_msgSend<int>(instanceOf(base), value()), 1);
}

TEST(TypeEncoding, BooleanMethodsFollowTheDataModel) {
#if KT8_DATA_MODEL == 32
    // The extra parentheses keep the preprocessor from splitting the template arguments at their
    // commas. BOOL encodes as c, a signed char, in the 32-bit model and as B, a bool, otherwise.
    EXPECT_EQ((methodEncodingOf<BOOL, id, SEL>()), "c@:");
#else
    EXPECT_EQ((methodEncodingOf<BOOL, id, SEL>()), "B@:");
#endif
    Class cls = freshClass("Answering");
    SEL answers = sel_registerName("answers");
    ASSERT_TRUE(class_addMethod(cls, answers, kt8_imp(answerYes), methodEncodingOf<BOOL, id, SEL>().c_str()));
    EXPECT_EQ(method_getTypeEncoding(class_getInstanceMethod(cls, answers)), (methodEncodingOf<BOOL, id, SEL>()));
    EXPECT_EQ(objc_msgSend<BOOL>(instanceOf(cls), answers), YES);
}

TEST(TypeEncoding, OffsetsAndQualifiersDoNotChangeTheSignature) {
    // Registered encodings may carry frame sizes, argument offsets and qualifiers, which say
    // nothing about the types. For example, v24@0:8r*16 loses 24, 0, 8, r and 16 and becomes v@:*.
    const struct {
        const char* registered;
        const char* plain;
    } cases[] = {
        {"c8@0:4", "c@:"},
        {"B16@0:8", "B@:"},
        {"v24@0:8r*16", "v@:*"},
        {"{CGSize=dd}16@0:8", "{CGSize=dd}@:"},
        {"{CGRect={CGPoint=ff}{CGSize=ff}}8@0:4", "{CGRect={CGPoint=ff}{CGSize=ff}}@:"},
        {"Vv16@0:8", "v@:"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizedEncoding(c.registered), c.plain) << c.registered;

    Class cls = freshClass("OffsetEncoded");
    // The result letter must match the BOOL of the data model in use, or the send below would be a
    // mismatch for a reason other than the offsets.
    const std::string withOffsets = KT8_DATA_MODEL == 32 ? "c8@0:4" : "B16@0:8";
    SEL answers = sel_registerName("answers");
    ASSERT_TRUE(class_addMethod(cls, answers, kt8_imp(answerYes), withOffsets.c_str()));
    EXPECT_EQ(objc_msgSend<BOOL>(instanceOf(cls), answers), YES);
}

// Sets whether mismatched typed sends are fatal for the life of a test.
class SignatureMismatchMode {
public:
    // The setter returns the previous mode, which is kept so that the destructor can put it back,
    // also when a failed ASSERT leaves the test early.
    explicit SignatureMismatchMode(bool fatal) : before_(kt8::setSignatureMismatchIsFatal(fatal)) {}
    ~SignatureMismatchMode() { kt8::setSignatureMismatchIsFatal(before_); }
    // A copy would restore the mode a second time, possibly after someone else had changed it.
    SignatureMismatchMode(const SignatureMismatchMode&) = delete;
    SignatureMismatchMode& operator=(const SignatureMismatchMode&) = delete;

private:
    bool before_;
};

TEST(TypeEncoding, MismatchedTypedSendsThrowWhereMadeFatal) {
#if !KT8_CHECK_SIGNATURES
    GTEST_SKIP() << "signatures are checked only in builds with assertions";
#else
    const SignatureMismatchMode fatal(true);
    Class cls = freshClass("Typed");
    SEL answers = sel_registerName("answers");
    SEL size = sel_registerName("size");
    SEL add = sel_registerName("add:to:");
    ASSERT_TRUE(class_addMethod(cls, answers, kt8_imp(answerYes), methodEncodingOf<BOOL, id, SEL>().c_str()));
    ASSERT_TRUE(class_addMethod(cls, size, kt8_imp(answerSize), methodEncodingOf<CGSize, id, SEL>().c_str()));
    ASSERT_TRUE(class_addMethod(cls, add, kt8_imp(addInts), methodEncodingOf<int, id, SEL, int, int>().c_str()));
    Ref<NSObject> object = instanceOf(cls);

    EXPECT_THROW(objc_msgSend<CGSize>(object, answers), std::logic_error);
    // The check compares encodings and not whether a value would convert, so int does not pass for
    // BOOL.
    EXPECT_THROW(objc_msgSend<int>(object, answers), std::logic_error);
    // The other data model's BOOL is a different type.
    using OtherModelBOOL = std::conditional_t<KT8_DATA_MODEL == 32, bool, signed char>;
    EXPECT_THROW(objc_msgSend<OtherModelBOOL>(object, answers), std::logic_error);
    EXPECT_THROW(objc_msgSend<BOOL>(object, size), std::logic_error);
    // The sent signature is made from the arguments as they are written: 1.0 counts as a double
    // and is not converted to the int the method takes.
    EXPECT_THROW(objc_msgSend<int>(object, add, 1.0, 2), std::logic_error);
    // A missing argument shortens the encoding, so it is caught in the same way as a wrong type.
    EXPECT_THROW(objc_msgSend<int>(object, add, 1), std::logic_error);
#endif
}

using SignatureMismatchLog = platform_test::DeviceRootTest;

TEST_F(SignatureMismatchLog, AMismatchedSendRunsNothingAnswersZeroAndIsLoggedOnce) {
#if !KT8_CHECK_SIGNATURES
    GTEST_SKIP() << "signatures are checked only in builds with assertions";
#else
    const SignatureMismatchMode lenient(false);
    const std::filesystem::path logFile = prepareFolderFor(kt8::kSystemLogPath);
    std::vector<std::string> seen;
    // The callback refers to seen, so the observer is declared after it and is destroyed first.
    const kt8::SystemLogObserver observer([&](const std::string& text) { seen.push_back(text); });

    Class cls = freshClass("Lenient");
    SEL answers = sel_registerName("answers");
    SEL size = sel_registerName("size");
    SEL touch = sel_registerName("touch:");
    ASSERT_TRUE(class_addMethod(cls, answers, kt8_imp(answerYes), methodEncodingOf<BOOL, id, SEL>().c_str()));
    ASSERT_TRUE(class_addMethod(cls, size, kt8_imp(answerSize), methodEncodingOf<CGSize, id, SEL>().c_str()));
    ASSERT_TRUE(class_addMethod(cls, touch, kt8_imp(touchBy), methodEncodingOf<void, id, SEL, int>().c_str()));
    // The same selector is registered on the class side with an int result, so that sending it as
    // BOOL is a mismatch and the log has to tell + from - methods.
    ASSERT_TRUE(class_addMethod(object_getClass(cls), answers, kt8_imp(answerYes), "i@:"));
    Ref<NSObject> object = instanceOf(cls);

    EXPECT_EQ(objc_msgSend<int>(object, answers), 0);
    // Repeats the previous send exactly; it must answer zero again but add no second line to the
    // log.
    EXPECT_EQ(objc_msgSend<int>(object, answers), 0);
    // The same method sent with another signature is a new mismatch and gets its own line.
    EXPECT_EQ(objc_msgSend<CGSize>(object, answers), CGSizeZero);
    EXPECT_EQ(objc_msgSend<CGRect>(object, size), CGRectZero);
    EXPECT_EQ(objc_msgSend<id>(object, size), nullptr);
    // The counter is global, so it is cleared to make the check below independent of earlier
    // calls.
    touches = 0;
    objc_msgSend<void>(object, touch, 2.0);
    EXPECT_EQ(touches, 0) << "the method ran with a double where it takes an int";
    EXPECT_EQ(objc_msgSend<BOOL>(cls, answers), NO);
    EXPECT_EQ(objc_msgSend<BOOL>(object, answers), YES) << "a send that matches still runs";

    const std::string name = class_getName(cls);
    const std::string boolean = methodEncodingOf<BOOL, id, SEL>();
    const std::string sized = methodEncodingOf<CGSize, id, SEL>();
    const std::string rect = methodEncodingOf<CGRect, id, SEL>();
    const std::string consequence = ": the method was not run and the send answers zero";
    // Seven mismatched sends give six lines, in the order of the sends, because one is a repeat.
    // The matching send at the end adds none.
    const std::vector<std::string> expected = {
        "-[" + name + " answers] is \"" + boolean + "\" but was sent as \"i@:\"" + consequence,
        "-[" + name + " answers] is \"" + boolean + "\" but was sent as \"" + sized + "\"" + consequence,
        "-[" + name + " size] is \"" + sized + "\" but was sent as \"" + rect + "\"" + consequence,
        "-[" + name + " size] is \"" + sized + "\" but was sent as \"@@:\"" + consequence,
        "-[" + name + " touch:] is \"v@:i\" but was sent as \"v@:d\"" + consequence,
        "+[" + name + " answers] is \"i@:\" but was sent as \"" + boolean + "\"" + consequence,
    };
    EXPECT_EQ(seen, expected);
    std::istringstream contents(platform_test::readFile(logFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(contents, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), expected.size());
    // A line in the file has text in front of the message, so just its end is compared, with the
    // separating space.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(" " + expected[i])) << lines[i];
#endif
}

TEST(MessageSend, NilAnswersZero) {
    // No class defines this selector, so the zeros below show that a nil receiver is answered
    // before any method lookup; with a real object the send would throw.
    SEL anything = sel_registerName("anythingAtAll");
    EXPECT_EQ(objc_msgSend<BOOL>(nil, anything), NO);
    EXPECT_EQ(objc_msgSend<CGSize>(nil, anything), CGSizeZero);
    // Arguments to nil are accepted and ignored, and a struct result comes back with its fields
    // zeroed.
    EXPECT_EQ(objc_msgSend<CGRect>(nil, anything, 1, 2.0), CGRectZero);
    EXPECT_EQ(objc_msgSend<id>(nil, anything), nullptr);
    EXPECT_EQ(objc_msgSend<int>(nil, anything), 0);
    EXPECT_NO_THROW(objc_msgSend<void>(nil, anything));
}

TEST(MessageSend, AnUnknownSelectorThrows) {
    Ref<NSObject> object = instanceOf(freshClass("Silent"));
    EXPECT_THROW(objc_msgSend<int>(object, sel_registerName("neverDefined")), std::invalid_argument);
    // Sending to the class object takes the search through the metaclasses, which must end in the
    // same exception.
    EXPECT_THROW(objc_msgSend<id>(object_getClass(object), sel_registerName("neverDefined")), std::invalid_argument);
}

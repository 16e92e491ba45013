// The one JSON writer of the view trees and the keyboard host's line, read back by an independent
// parser: the keys in their promised order, numbers as the views hold them, and any text, even
// text that is not UTF-8, written as valid JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/system/ViewDump.h"
#include "platform/system/ViewTreeJSON.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITextView.h"

namespace {

using nlohmann::json;

// Makes a view, puts it into the parent and gives up its own reference. The parent's reference
// then keeps the view alive, so the pointer returned is borrowed and good only while the view
// stays in its parent.
template <class View>
View* addView(UIView* parent, CGRect frame) {
    View* view = View::alloc();
    view->initWithFrame(frame);
    parent->addSubview(view);
    view->release();
    return view;
}

// The ordered type keeps the keys as they stand in the text; the plain json type sorts them, which
// would hide a wrong order.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

TEST(ViewTreeJSON, WritesEachViewsKeysInOrderAndItsNumbersInTheirShortestForm) {
    // Declared before the root, so the pool is drained after the root has let go of its views.
    NSAutoreleasePool pool;
    const Ref<UIView> root = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 0.25f, 320, 216.5f)));
    root->setBackgroundColor(UIColor::colorWithRed(0.1f, 0.6f, 1, 1));
    root->setAutoresizingMask(18);
    addView<UIImageView>(root.get(), CGRectMake(-4, 2, 10, 10));
    UIImageView* pictured = addView<UIImageView>(root.get(), CGRectMake(1, 2, 3, 4));
    // The image is 6 by 5 points at scale 2, so 12 by 10 pixels; the sizes expected below are the
    // points. It has to be fetched before the context ends.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 5), NO, 2);
    pictured->setImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();

    const std::string text = kt8::jsonText(kt8::viewTreeJSON(root.get()));
    // A single-precision 0.1 is written as 0.1, not as the double nearest to it; whole numbers
    // have no fraction.
    EXPECT_NE(text.find("\"frame\":[0,0.25,320,216.5]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"backgroundColor\":[0.1,0.6,1,1]"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";

    const auto tree = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(keysOf(tree),
              (std::vector<std::string>{"class", "frame", "backgroundColor", "autoresizingMask", "subviews"}));
    EXPECT_EQ(tree["class"], "UIView");
    EXPECT_EQ(tree["autoresizingMask"], 18);
    ASSERT_EQ(tree["subviews"].size(), 2u);
    const auto& first = tree["subviews"][0];
    // An image view has an "image" key even without an image, when it is null; a plain view like
    // the root has no such key.
    EXPECT_EQ(keysOf(first),
              (std::vector<std::string>{"class", "frame", "backgroundColor", "autoresizingMask", "image", "subviews"}));
    // Numbers are compared by value here, so the integers also match numbers written with a
    // fraction.
    EXPECT_EQ(first["frame"], json({-4, 2, 10, 10}));
    EXPECT_TRUE(first["backgroundColor"].is_null());
    EXPECT_TRUE(first["image"].is_null());
    EXPECT_EQ(tree["subviews"][1]["image"], nlohmann::ordered_json({{"width", 6}, {"height", 5}, {"scale", 2}}));
    EXPECT_EQ(kt8::jsonText(kt8::viewTreeJSON(nullptr)), "null");
}

TEST(ViewTreeJSON, NumbersThatAreNotFiniteAreNullAndFractionsStayFractions) {
    // Each value with the exact text expected for it. Whole numbers are written out without an
    // exponent, as 10000000, and the largest value takes the fewest digits that still read back as
    // the same single-precision number. JSON has no notation for infinity or NaN, hence null.
    const struct {
        CGFloat value;
        const char* written;
    } cases[] = {
        {0, "0"},
        {-3, "-3"},
        {1e7f, "10000000"},
        {0.5f, "0.5"},
        {-0.25f, "-0.25"},
        {std::numeric_limits<CGFloat>::infinity(), "null"},
        {std::numeric_limits<CGFloat>::quiet_NaN(), "null"},
        {std::numeric_limits<CGFloat>::max(), "3.4028235e+38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Compares the text, as 1e7 and 10000000 would be equal once parsed.
        EXPECT_EQ(kt8::jsonText(kt8::jsonNumber(c.value)), c.written);
    }
}

TEST(ScreenTreeJSON, AnyTitleOrTextIsWrittenAsValidJSON) {
    NSAutoreleasePool pool;
    const Ref<UIView> root = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 0, 320, 568)));
    // Label and text get the same bytes but are repaired apart, so each has its own expected
    // result. For the cut-off sequence of two bytes the title reads back with one U+FFFD for both,
    // while the text view holds two, one for each byte.
    const struct {
        const char* name;
        std::string text;
        std::string read;  // as a JSON reader gives it back
        std::string held;  // the text view's text: it holds bad bytes repaired, one U+FFFD each
    } cases[] = {
        {"quotes and backslashes", "say \"hi\" \\ there", "say \"hi\" \\ there", "say \"hi\" \\ there"},
        {"control characters", "a\nb\tc\x01\x1f", "a\nb\tc\x01\x1f", "a\nb\tc\x01\x1f"},
        {"UTF-8 kept as it is", "gr\xc3\xbcn \xe7\xb7\x91", "gr\xc3\xbcn \xe7\xb7\x91", "gr\xc3\xbcn \xe7\xb7\x91"},
        // In octal, as a hex escape would run on into the b.
        {"a byte that is not UTF-8", "a\377b", "a\357\277\275b", "a\357\277\275b"},
        {"a cut-off sequence at the end", "ab\xe7\xb7", "ab\xef\xbf\xbd", "ab\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UITextView* view = addView<UITextView>(root.get(), CGRectMake(10, 20, 100, 50));
        view->setAccessibilityLabel(NSString::stringWithUTF8String(c.text));
        view->setText(NSString::stringWithUTF8String(c.text));
        // Hidden so that the value below differs from a view's default; a hidden view is written
        // all the same.
        view->setHidden(YES);

        const std::string text = kt8::screenTreeJSON(root.get());
        // Parsing throws on invalid JSON, so the text is checked first and shown if it is refused.
        ASSERT_TRUE(json::accept(text)) << text;
        const auto tree = nlohmann::ordered_json::parse(text);
        const auto& node = tree["children"].back();
        // "text" comes with a text view, and "enabled" is absent because a text view is not a
        // control.
        EXPECT_EQ(keysOf(node), (std::vector<std::string>{"class", "frame", "title", "backgroundColor", "text",
                                                          "hidden", "children"}));
        EXPECT_EQ(node["frame"], json({10, 20, 100, 50}));
        EXPECT_EQ(node["title"], c.read);
        EXPECT_EQ(node["text"], c.held);
        EXPECT_EQ(node["hidden"], true);
        // Leaves the root empty for the next case, so that the last child is that case's view. The
        // root held the view, so the pointer must not be used after this.
        view->removeFromSuperview();
    }
}

TEST(ScreenTreeJSON, AControlSaysWhetherItIsEnabledAndAnUntitledViewHasANullTitle) {
    NSAutoreleasePool pool;
    const Ref<UIView> root = adopt(UIView::alloc()->initWithFrame(CGRectMake(0, 0, 320, 568)));
    // The holder is moved away from the corner so that screen points differ from the control's own
    // frame: 100 + 5 = 105 and 200 + 6 = 206.
    UIView* holder = addView<UIView>(root.get(), CGRectMake(100, 200, 50, 50));
    UIControl* control = addView<UIControl>(holder, CGRectMake(5, 6, 20, 10));
    // Controls start out enabled, so the false expected below can only come from this call.
    control->setEnabled(NO);

    const auto tree = nlohmann::ordered_json::parse(kt8::screenTreeJSON(root.get()));
    EXPECT_EQ(keysOf(tree),
              (std::vector<std::string>{"class", "frame", "title", "backgroundColor", "hidden", "children"}));
    EXPECT_TRUE(tree["title"].is_null());
    const auto& node = tree["children"][0]["children"][0];
    EXPECT_EQ(keysOf(node), (std::vector<std::string>{"class", "frame", "title", "backgroundColor", "enabled", "hidden",
                                                      "children"}));
    EXPECT_EQ(node["frame"], json({105, 206, 20, 10})) << "in screen points";
    EXPECT_EQ(node["enabled"], false);
    EXPECT_EQ(node["hidden"], false);
}

}  // namespace

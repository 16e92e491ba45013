/*
 * Measures text and draws it on a small bitmap, then judges the drawing by the box of its ink.
 * Sizes and rectangles are in points while ink is in pixels, and the canvas scale of 2 links them:
 * the 400 by 80 bitmap is 200 by 40 points. Checks use ranges and ratios instead of exact pixels,
 * since glyph shapes depend on the fonts installed.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "pixel_probe.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text.h"
#include "platform/graphics/text_layout.h"

namespace kt8::gfx {
namespace {

using testing::inkBounds;

TEST(MeasureText, IsPlausibleAndProportional) {
    const Size hello = measureText("Hello", "Sans 17");
    // For five letters this allows 25.5 to 85 points, or 0.3 to 1 times the font size per letter.
    EXPECT_GT(hello.width, 17 * 1.5);
    EXPECT_LT(hello.width, 17 * 5.0);
    EXPECT_GE(hello.height, 17);
    EXPECT_LT(hello.height, 17 * 1.6);

    EXPECT_NEAR(measureText("HelloHello", "Sans 17").width, 2 * hello.width, 0.5);
    EXPECT_NEAR(measureText("Hello", "Sans 34").width, 2 * hello.width, 0.5);
    EXPECT_EQ(measureText("", "Sans 17").width, 0);
    // An empty string has no width but keeps the height of a line.
    EXPECT_GT(measureText("", "Sans 17").height, 0);
}

TEST(MeasureText, AbsurdFontSizeIsHeld) { EXPECT_LT(measureText("W", "Sans 100000000").height, 2000); }

class TextDrawing : public ::testing::Test {
protected:
    // Must stay above `canvas`: members are initialised in this order and destroyed in reverse,
    // and the canvas draws on this bitmap.
    Bitmap bitmap = std::move(*Bitmap::create(400, 80));
    Canvas canvas = std::move(*Canvas::create(bitmap, 2));
};

TEST_F(TextDrawing, CJKBracketsHaveGlyphsAndInk) {
    const std::string text = "「」";
    const PangoContextHandle context = makeTextContext(nullptr);
    const PangoLayoutHandle layout = makeSingleLineLayout(context.get(), text, "Sans 17", 0, PANGO_ALIGN_LEFT);
    // Pango draws a box for a missing glyph, which would also leave ink, so the ink check alone
    // could not tell.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);

    const Size size = measureText(text, "Sans 17");
    canvas.drawText(text, {"Sans 17", {0, 0, 0, 1}, TextAlignment::Left}, {0, 0, size.width, size.height});
    const auto box = inkBounds(bitmap);
    ASSERT_TRUE(box.has_value());
    // Points times 2 gives pixels; the extra pixel leaves room for a softened edge.
    EXPECT_LE(box->right, static_cast<int>(std::ceil(size.width * 2)) + 1);
    EXPECT_LE(box->bottom, static_cast<int>(std::ceil(size.height * 2)) + 1);
}

struct AlignmentCase {
    TextAlignment alignment;
    double expectedCentreX;  // points, in a 200-point-wide rectangle
    double tolerance;
    friend void PrintTo(const AlignmentCase& tested, std::ostream* out) {
        switch (tested.alignment) {
        case TextAlignment::Left: *out << "Left"; break;
        case TextAlignment::Center: *out << "Center"; break;
        case TextAlignment::Right: *out << "Right"; break;
        }
    }
};

// TextDrawing already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TextAlignmentTest : public TextDrawing, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TextAlignmentTest, PlacesInkAndCentresVertically) {
    canvas.drawText("Hi", {"Sans 17", {0, 0, 0, 1}, GetParam().alignment}, {0, 0, 200, 40});
    const auto box = inkBounds(bitmap);
    ASSERT_TRUE(box.has_value());
    // Halves the sum for the centre and halves again for the scale: edges 190 and 210 give 100
    // points.
    EXPECT_NEAR((box->left + box->right) / 4.0, GetParam().expectedCentreX, GetParam().tolerance);
    EXPECT_NEAR((box->top + box->bottom) / 4.0, 20, 4);
}

// Left accepts centres from 0 to 20 points and Right from 180 to 200.
INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignmentTest,
                         ::testing::Values(AlignmentCase{TextAlignment::Left, 10, 10},
                                           AlignmentCase{TextAlignment::Center, 100, 3},
                                           AlignmentCase{TextAlignment::Right, 190, 10}));

TEST_F(TextDrawing, LongLineEndsInEllipsisInsideTheRectangle) {
    const std::string text = "A line far too long to fit in sixty points";
    ASSERT_GT(measureText(text, "Sans 17").width, 60);
    canvas.drawText(text, {"Sans 17", {0, 0, 0, 1}, TextAlignment::Left}, {0, 0, 60, 40});
    const auto box = inkBounds(bitmap);
    ASSERT_TRUE(box.has_value());
    // 60 points are 120 pixels. The lower bound shows that the shortened line still fills most of
    // the width.
    EXPECT_LE(box->right, 120);
    EXPECT_GT(box->right, 80);
}

TEST_F(TextDrawing, InvalidUTF8StillDraws) {
    // The bytes FF and FE cannot occur in UTF-8. The literal is split because "\xfe" followed
    // directly by "cd" would be read as one longer hex escape.
    canvas.drawText(
        "ab\xff\xfe"
        "cd",
        {"Sans 17", {0, 0, 0, 1}, TextAlignment::Left}, {0, 0, 200, 40});
    EXPECT_TRUE(inkBounds(bitmap).has_value());
}

}  // namespace
}  // namespace kt8::gfx

// What a view's drawRect draws through the current context lands in the view's pixels, in its
// bounds coordinates, and whatever state the drawing leaves behind goes with it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/cg/CGContext.h"
#include "platform/graphics/bitmap.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/ViewRenderer.h"

namespace {

// A view whose drawing is a closure, so each test can hand in its own drawing code and still go
// through the real drawRect path.
class Sketch : public UIView {
    KT8_OBJC_CLASS(Sketch)
public:
    std::function<void(CGContextRef)> draw;
    // The rectangle is ignored and the context is fetched inside the call, because it is current
    // only while the view draws.
    void drawRect(CGRect) const override {
        if (draw) draw(UIGraphicsGetCurrentContext());
    }
};

KT8_OBJC_CLASS_IMPL(Sketch, UIView)

Ref<Sketch> sketch(CGRect frame, std::function<void(CGContextRef)> draw) {
    // alloc is called on Sketch, so the object that initWithFrame hands back can be cast down to
    // Sketch, which is needed to reach draw.
    Ref<Sketch> view = adopt(static_cast<Sketch*>(Sketch::alloc()->initWithFrame(frame)));
    view->draw = std::move(draw);
    return view;
}

// Coordinates are device pixels, not points: at scale 2 the point (10, 5) starts at pixel (20,
// 10).
struct Expected {
    int x, y;
    kt8::gfx::RGBA8 colour;
};

// Draws `draw` into a 40 x 20 view at scale 2 on white and checks device pixels.
void expectPixels(const std::function<void(CGContextRef)>& draw, const std::vector<Expected>& expected) {
    const Ref<Sketch> view = sketch(CGRectMake(0, 0, 40, 20), draw);
    // The white background makes an untouched pixel opaque white; without it the kWhite
    // expectations would meet clear pixels.
    view->setBackgroundColor(UIColor::whiteColor());
    // 40 x 20 points at scale 2 give 80 x 40 pixels, so expected positions must stay within x 0 to
    // 79 and y 0 to 39.
    const auto pixels = kt8::renderView(view.get(), 2);
    // A failed ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(pixels);
    for (const Expected& e : expected) {
        const kt8::gfx::RGBA8 p = pixels->pixel(e.x, e.y);
        EXPECT_EQ(p.r, e.colour.r) << "at " << e.x << "," << e.y;
        EXPECT_EQ(p.g, e.colour.g) << "at " << e.x << "," << e.y;
        EXPECT_EQ(p.b, e.colour.b) << "at " << e.x << "," << e.y;
        EXPECT_EQ(p.a, e.colour.a) << "at " << e.x << "," << e.y;
    }
}

constexpr kt8::gfx::RGBA8 kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST(ViewContext, ThereIsACurrentContextOnlyWhileAViewDraws) {
    bool hadContext = false;
    // hadContext starts false and is set only from inside the drawing, so the test also fails if
    // drawRect is never reached.
    const Ref<Sketch> view = sketch(CGRectMake(0, 0, 4, 4), [&](CGContextRef c) { hadContext = c != nullptr; });
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(kt8::renderView(view.get(), 1));
    EXPECT_TRUE(hadContext);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(ViewContext, FillsLandInBoundsCoordinatesAtTheDeviceScale) {
    // The samples sit on either side of the edges. The 5 point square covers pixels 0 to 9, so (9,
    // 9) is its last and (11, 11) is outside. The rectangle at (10, 5) covers x 20 to 39 and y 10
    // to 29, so (39, 29) is red and (41, 31) is not.
    expectPixels(
        [](CGContextRef c) {
            CGContextFillRect(c, CGRectMake(0, 0, 5, 5));  // black until a colour is set
            CGContextSetRGBFillColor(c, 1, 0, 0, 1);
            CGContextFillRect(c, CGRectMake(10, 5, 10, 10));
        },
        {{1, 1, kBlack}, {9, 9, kBlack}, {11, 11, kWhite}, {21, 11, kRed}, {39, 29, kRed}, {41, 31, kWhite}});
}

TEST(ViewContext, ClipsAndTransformsLastUntilTheirRestore) {
    expectPixels(
        [](CGContextRef c) {
            CGContextSaveGState(c);
            CGContextSetRGBFillColor(c, 1, 0, 0, 1);
            // The clip is set before the translation, so it stays at pixels 0 to 19 both ways
            // while the fill starts at pixel 10. Red is therefore x 10 to 19: (5, 5) is left of
            // the fill, and (25, 5) and (15, 25) are outside the clip.
            CGContextClipToRect(c, CGRectMake(0, 0, 10, 10));
            CGContextTranslateCTM(c, 5, 0);
            CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
            // Brings back the colour, the clip and the transform together. Were the translation
            // kept, the next fill would start at pixel 70 and miss the sample at 65; were the clip
            // kept, it would not show at all.
            CGContextRestoreGState(c);
            // Black again, unclipped and untranslated.
            CGContextFillRect(c, CGRectMake(30, 0, 10, 10));
        },
        {{5, 5, kWhite}, {15, 15, kRed}, {25, 5, kWhite}, {15, 25, kWhite}, {65, 5, kBlack}});
}

TEST(ViewContext, EllipsesRoundedRectsAndStrokesKeepInsideTheirShapes) {
    expectPixels(
        [](CGContextRef c) {
            CGContextSetRGBFillColor(c, 0, 0, 1, 1);
            CGContextFillEllipseInRect(c, CGRectMake(0, 0, 20, 20));
            // The rounded rectangle covers pixels 40 to 79 with corners of 16 pixels. Pixel (41,
            // 1) is about 20.5 pixels from the corner's centre at (56, 16), so it must stay white.
            CGPathRef path = CGPathCreateWithRoundedRect(CGRectMake(20, 0, 20, 20), 8, 8, nullptr);
            CGContextAddPath(c, path);
            // Released before the fill, which works because the context holds its own copy of the
            // outline.
            CGPathRelease(path);
            CGContextFillPath(c);
            CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
            // A stroke is centred on the edge: width 2 about x = 4 covers points 3 to 5, pixels 6
            // to 9, so (8, 20) turns red while the middle of the circle stays blue.
            CGContextStrokeRectWithWidth(c, CGRectMake(4, 4, 12, 12), 2);
        },
        {{20, 20, kBlue}, {1, 1, kWhite}, {1, 20, kBlue}, {60, 20, kBlue}, {41, 1, kWhite}, {8, 20, kRed}});
}

TEST(ViewContext, AFillEmptiesThePath) {
    expectPixels(
        [](CGContextRef c) {
            // Corner radii of 0 make this a plain rectangle.
            CGPathRef path = CGPathCreateWithRoundedRect(CGRectMake(0, 0, 10, 10), 0, 0, nullptr);
            CGContextAddPath(c, path);
            CGPathRelease(path);
            CGContextFillPath(c);
            CGContextSetRGBFillColor(c, 1, 0, 0, 1);
            // Has nothing left to fill. If the first fill had kept the path, this one would turn
            // the sampled pixel red.
            CGContextFillPath(c);
        },
        {{5, 5, kBlack}});
}

TEST(ViewContext, ALinearGradientFillsTheClipFromStartToEnd) {
    const Ref<Sketch> view = sketch(CGRectMake(0, 0, 40, 20), [](CGContextRef c) {
        // Two RGBA colours, opaque red and then opaque blue. With no locations given, they sit at
        // the two ends of the gradient.
        const CGFloat components[] = {1, 0, 0, 1, 0, 0, 1, 1};
        CGGradientRef gradient =
            CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, nullptr, 2);
        CGContextSaveGState(c);
        // The gradient varies only along x and has no limit in y, so this clip is what stops it at
        // pixel row 20. Row 5 is sampled inside it and row 25 outside.
        CGContextClipToRect(c, CGRectMake(0, 0, 40, 10));
        CGContextDrawLinearGradient(c, gradient, CGPointMake(0, 0), CGPointMake(40, 0), 0);
        CGContextRestoreGState(c);
        CGGradientRelease(gradient);
    });
    const auto pixels = kt8::renderView(view.get(), 2);
    ASSERT_TRUE(pixels);
    // Pixel centres lie a quarter point in from each end; the middle pixel is half way.
    const struct {
        int x;
        // Pixel x has its centre at (x + 0.5) / 2 points. For x = 40 that is 20.25 of 40 points,
        // leaving a red share of 0.49375, or about 126 of 255.
        double redShare;
    } samples[] = {{0, 1 - 0.25 / 40}, {40, 1 - 20.25 / 40}, {79, 0.25 / 40}};
    for (const auto& sample : samples) {
        const kt8::gfx::RGBA8 p = pixels->pixel(sample.x, 5);
        EXPECT_NEAR(p.r, 255 * sample.redShare, 1) << "at " << sample.x;
        EXPECT_NEAR(p.b, 255 * (1 - sample.redShare), 1) << "at " << sample.x;
        EXPECT_EQ(p.a, 255) << "at " << sample.x;
    }
    // This view has no background colour, so a pixel the gradient did not reach stays fully clear.
    EXPECT_EQ(pixels->pixel(40, 25).a, 0) << "nothing outside the clip";
}

TEST(ViewContext, AnImageDrawsWithItsFirstRowAtTheRectanglesLargerY) {
    // A red row over a blue one.
    const std::uint8_t bytes[] = {255, 0, 0, 255, 0, 0, 255, 255};
    // The provider gets no release callback and points at the local array, which therefore has to
    // outlive the drawing below.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, sizeof bytes, nullptr);
    const CGImageRef image = CGImageCreate(1, 2, 8, 32, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaLast, provider,
                                           nullptr, false, kCGRenderingIntentDefault);
    // The image keeps its own hold on the provider, so it can be released here, ahead of an
    // assertion that may return early.
    CGDataProviderRelease(provider);
    ASSERT_TRUE(image);
    expectPixels(
        [&](CGContextRef c) {
            CGContextDrawImage(c, CGRectMake(0, 0, 20, 20), image);
            // Turned over, as a view draws an image upright.
            CGContextTranslateCTM(c, 0, 20);
            // After the translation by 20, the flip maps y to 20 - y, so the rectangle covers the
            // same rows upside down. In the other order it would map to -20 - y, above the view.
            CGContextScaleCTM(c, 1, -1);
            CGContextDrawImage(c, CGRectMake(20, 0, 20, 20), image);
        },
        {{10, 2, kBlue}, {10, 37, kRed}, {50, 2, kRed}, {50, 37, kBlue}});
}

TEST(ViewContext, WhatTheDrawingLeavesBehindDoesNotReachTheChildren) {
    // The parent leaves on purpose a saved state without its restore, a tiny clip, a far
    // translation and an open image context. Any of the last three, if it reached the child, would
    // keep red from pixel (15, 5).
    const Ref<Sketch> parent = sketch(CGRectMake(0, 0, 20, 10), [](CGContextRef c) {
        CGContextSaveGState(c);
        CGContextClipToRect(c, CGRectMake(0, 0, 1, 1));
        CGContextTranslateCTM(c, 100, 100);
        UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    });
    // Fills from its own origin, which lies at x = 10 in the parent. At scale 1 pixels equal
    // points, so (15, 5) is the child's middle.
    const Ref<Sketch> child = sketch(CGRectMake(10, 0, 10, 10), [](CGContextRef c) {
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    });
    parent->addSubview(child.get());
    const auto pixels = kt8::renderView(parent.get(), 1);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixel(15, 5).r, 255);
    EXPECT_EQ(pixels->pixel(15, 5).a, 255);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "the image context left begun went with the view";
}

TEST(ViewContext, GradientsRefuseWhatTheyCannotDraw) {
    const CGFloat components[] = {1, 0, 0, 1, 0, 0, 1, 1};
    // Locations must not fall from one colour to the next and must lie between 0 and 1; each of
    // these two arrays breaks one of those rules.
    const CGFloat backwards[] = {0.8, 0.2};
    const CGFloat outside[] = {0, 1.5};
    // Each call spoils a single argument: the colour space, the count, the components, the order
    // of the locations, then their range.
    EXPECT_FALSE(CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceGray(), components, nullptr, 2));
    EXPECT_FALSE(CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, nullptr, 0));
    EXPECT_FALSE(CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), nullptr, nullptr, 2));
    EXPECT_FALSE(CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, backwards, 2));
    EXPECT_FALSE(CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, outside, 2));
}

}  // namespace

/*
 * Renders the whole window into a bitmap and checks its pixels. A test builds an app or a few
 * views, takes a frame, then probes flat areas with at() and counts matching pixels with count()
 * where text is drawn, since the exact shape of anti-aliased glyphs cannot be predicted. Both take
 * window points and convert them by the screen's scale.
 */
#include <cmath>
#include <functional>

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "tests/uikit/controls/support.h"

namespace {

using controls_test::SettingsLikeApp;
using kt8::gfx::Bitmap;
using kt8::gfx::RGBA8;

class Rendering : public controls_test::WindowTest {
protected:
    // Forces a frame even if nothing has changed. ASSERT cannot be used in a function that returns
    // a value, so a missing frame is recorded as a failure and a 1×1 bitmap is returned in its
    // place.
    Bitmap frame() {
        auto bitmap = UIApplication::sharedApplication()->renderIfNeeded(true);
        EXPECT_TRUE(bitmap.has_value());
        return bitmap ? std::move(*bitmap) : *Bitmap::create(1, 1);
    }
    // The pixel under a window point.
    static RGBA8 at(const Bitmap& bitmap, double x, double y) {
        // At scale 2 the point (160, 30) reads pixel (320, 60); fractions are cut off.
        const double scale = double(UIScreen::mainScreen()->scale());
        return bitmap.pixel(int(x * scale), int(y * scale));
    }
    // How many pixels of a window rectangle pass the test.
    static int count(const Bitmap& bitmap, CGRect r, const std::function<bool(RGBA8)>& test) {
        const double scale = double(UIScreen::mainScreen()->scale());
        int n = 0;
        // The right and bottom edges are excluded: at scale 2 a rectangle from y 553 to 568 covers
        // rows 1106 to 1135. Nothing is clipped here, so the rectangle must lie within the bitmap.
        for (int y = int(double(r.origin.y) * scale); y < int(double(CGRectGetMaxY(r)) * scale); ++y)
            for (int x = int(double(r.origin.x) * scale); x < int(double(CGRectGetMaxX(r)) * scale); ++x)
                n += test(bitmap.pixel(x, y)) ? 1 : 0;
        return n;
    }
    // Allows 3 levels per channel for rounding when colours are blended, and ignores alpha.
    static bool near(RGBA8 p, int r, int g, int b) {
        return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    }
};

// A solid square picture of one colour, 30 points at scale 2.
UIImage* square(kt8::gfx::Color color) {
    auto bitmap = Bitmap::create(60, 60);
    // The canvas is a temporary and is gone by the end of this line, before the bitmap it draws on
    // is moved into the picture.
    kt8::gfx::Canvas::create(*bitmap)->fillRect({0, 0, 60, 60}, color);
    return UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*bitmap)), 2);
}

// Anti-aliased text in the system blue: blue at full, red low, green between.
bool bluish(RGBA8 p) { return p.b > 200 && p.r < 120 && p.g > 80 && p.g < 190 && p.g > p.r + 40; }
// Cannot overlap with bluish, which needs blue above 200, so grey and blue titles are told apart.
bool darkish(RGBA8 p) { return p.r < 160 && p.g < 160 && p.b < 160; }

TEST_F(Rendering, TheBarsShowTheirColoursAndTheSelectedTabItsTint) {
    SettingsLikeApp app(window());
    UIApplication::sharedApplication()->runPendingWork();
    const Bitmap bitmap = frame();

    // The opaque navigation bar in its tint, behind the status bar too; white content below.
    EXPECT_TRUE(near(at(bitmap, 160, 30), 0, 140, 255));
    // This point lies within the top 20 points, where the status bar is; the one before it is
    // below them.
    EXPECT_TRUE(near(at(bitmap, 2, 5), 0, 140, 255));
    EXPECT_TRUE(near(at(bitmap, 160, 300), 255, 255, 255));
    // A light-grey tab bar along the bottom, under a darker hairline.
    EXPECT_TRUE(near(at(bitmap, 2, 540), 247, 247, 247));
    // The tab bar starts at y 519. At scale 2 this reads row 1038, its very first, which must be
    // darker than the 247 of the bar itself.
    EXPECT_LT(at(bitmap, 2, 519.2).r, 240);
    // The selected tab's title in the system blue; the other tab's in grey.
    const CGRect first = app.tabs->tabBar()->buttons()[0]->frame(), second = app.tabs->tabBar()->buttons()[1]->frame();
    // The titles lie in the last 15 points of the bar: 519 + 34 = 553, down to the window's bottom
    // at 568.
    EXPECT_GT(count(bitmap, CGRectMake(first.origin.x, 519 + 34, first.size.width, 15), bluish), 10);
    EXPECT_EQ(count(bitmap, CGRectMake(second.origin.x, 519 + 34, second.size.width, 15), bluish), 0);
    // Shows that the second title is drawn at all; the count of zero above would also hold for a
    // missing one.
    EXPECT_GT(count(bitmap, CGRectMake(second.origin.x, 519 + 34, second.size.width, 15), darkish), 10);
    // The bar's title and its red "Save" button draw.
    EXPECT_GT(count(bitmap,
                    app.colourNavigation->navigationBar()->titleLabel()->convertRect(
                        app.colourNavigation->navigationBar()->titleLabel()->bounds(), nullptr),
                    darkish),
              20);
    const UIView* save = findLabelled(window(), "Save");
    // The blue of the bar fails this test on both channels and white fails it on blue, so only the
    // red text is counted.
    EXPECT_GT(count(bitmap, save->convertRect(save->bounds(), nullptr), [](RGBA8 p) { return p.r > 200 && p.b < 150; }),
              20);
}

TEST_F(Rendering, AnAlertDimsTheWindowAndDrawsItsCjkMessage) {
    SettingsLikeApp app(window());
    UIAlertView* alert =
        UIAlertView::alloc()->initWithTitle("Save Success"_ns, "请重新打开应用「设置」以使更改生效"_ns, nil, "OK"_ns);
    alert->show();
    // Gives up the test's reference right after showing. The alert is still used below, so being
    // shown has to keep it alive.
    alert->release();
    const Bitmap bitmap = frame();

    // White content under 40% black.
    EXPECT_TRUE(near(at(bitmap, 160, 120), 153, 153, 153));
    // The box lies above the dimming and stays pure white, while the white content outside it
    // drops to 255 × 0.6 = 153.
    const CGRect box = alert->boxFrame();
    EXPECT_TRUE(near(at(bitmap, CGRectGetMidX(box), box.origin.y + 3), 255, 255, 255));
    // The message label is found by its text among the alert's subviews, and the check after the
    // loop guards its use.
    UIView* message = nullptr;
    for (const Ref<UIView>& child : alert->subviews())
        if (auto* label = dynamic_cast<UILabel*>(child.get());
            label && label->text() && label->text()->isEqualToString(alert->message()))
            message = label;
    ASSERT_NE(message, nullptr);
    EXPECT_GT(count(bitmap, message->convertRect(message->bounds(), nullptr), darkish), 100);
    const UIView* ok = findLabelled(window(), "OK");
    EXPECT_GT(count(bitmap, ok->convertRect(ok->bounds(), nullptr), bluish), 10);
}

TEST_F(Rendering, EachTabShowsItsImageAndTheSelectedOneItsSelectedImage) {
    // Both tabs get the same pair of pictures, so the colour drawn tells which of the two was
    // chosen. The half green comes out as 128.
    UIImage* plain = square({1, 0, 0, 1});
    UIImage* chosen = square({0, 0.5, 0, 1});
    std::vector<Ref<NSObject>> screens;
    for (NSString* title : {"One"_ns, "Two"_ns}) {
        const Ref<UIViewController> screen = adopt(UIViewController::alloc()->init());
        screen->setTabBarItem(adopt(UITabBarItem::alloc()->initWithTitle(title, plain, chosen)));
        // Keeps the screen alive after the loop's own Ref ends, until the array and the tab bar
        // controller are given it.
        screens.emplace_back(screen.get());
    }
    const Ref<UITabBarController> tabs = adopt(UITabBarController::alloc()->init());
    tabs->setViewControllers(NSArray::arrayWithObjects(screens));
    window()->setRootViewController(tabs.get());
    UIApplication::sharedApplication()->runPendingWork();
    const Bitmap bitmap = frame();

    // Images sit centred in each tab, 4 points below the bar's top edge.
    EXPECT_TRUE(near(at(bitmap, 80, 519 + 19), 0, 128, 0));
    // Two tabs share 320 points, so their centres are at x 80 and 240. A 30-point image starting
    // at 523 has its middle at 538, which is 519 + 19.
    EXPECT_TRUE(near(at(bitmap, 240, 519 + 19), 255, 0, 0));
}

TEST_F(Rendering, AScrollViewShowsItsContentFromTheOffsetAndNothingOutsideItself) {
    // Bands of red, blue and green down 600 points of content, 200 of them shown at window y 100.
    window()->setBackgroundColor(UIColor::whiteColor());
    const Ref<UIScrollView> scrollView = adopt(UIScrollView::alloc()->initWithFrame(CGRectMake(0, 100, 320, 200)));
    scrollView->setContentSize(CGSizeMake(320, 600));
    window()->addSubview(scrollView);
    const struct {
        CGRect frame;
        UIColor* colour;
    } bands[] = {{CGRectMake(0, 0, 320, 150), UIColor::redColor()},
                 {CGRectMake(0, 150, 320, 150), UIColor::blueColor()},
                 {CGRectMake(0, 300, 320, 300), UIColor::greenColor()}};
    for (const auto& band : bands) {
        const Ref<UIView> view = adopt(UIView::alloc()->initWithFrame(band.frame));
        view->setBackgroundColor(band.colour);
        scrollView->addSubview(view);
    }
    // A window y inside the scroll view shows content at y − 100 + offset: offset 150 and y 290
    // give 340, in the green band that starts at 300. Probes at y 90 and 310 lie outside the view
    // and must find the white window.
    struct Probe {
        CGFloat offset, y;
        int r, g, b;
    } probes[] = {
        {0, 110, 255, 0, 0},       {0, 290, 0, 0, 255},   {0, 310, 255, 255, 255},
        {150, 90, 255, 255, 255},  {150, 110, 0, 0, 255}, {150, 290, 0, 255, 0},
        {150, 310, 255, 255, 255}, {400, 110, 0, 255, 0}, {400, 299, 0, 255, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "offset " << p.offset << ", window y " << p.y);
        // The largest offset used, 400, is the furthest the content goes: 600 points less the 200
        // shown. There y 299 reads content at 599, just inside its end.
        scrollView->setContentOffset(CGPointMake(0, p.offset));
        const RGBA8 pixel = at(frame(), 160, double(p.y));
        EXPECT_TRUE(near(pixel, p.r, p.g, p.b)) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    }
}

}  // namespace

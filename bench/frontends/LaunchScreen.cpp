/*
 * Builds the screen from flat-coloured rectangles placed by the window's bounds: the bars have
 * fixed heights and the swatch grid takes what is left between them.
 */
#include "bench/frontends/LaunchScreen.h"

#include "platform/uikit/UIScreen.h"

namespace kt8::bench {

namespace {

constexpr int kSwatchColumns = 12;
constexpr int kSwatchRows = 16;

// The parent retains the view, so the returned pointer is borrowed and valid only while the view
// stays in its parent.
UIView* add(UIView* parent, CGRect frame, UIColor* colour) {
    UIView* view = UIView::alloc()->initWithFrame(frame);
    view->setBackgroundColor(colour);
    parent->addSubview(view);
    view->release();
    return view;
}

}  // namespace

Ref<UIWindow> buildLaunchScreen() {
    NSAutoreleasePool pool;
    Ref<UIWindow> window = adopt(UIWindow::alloc());
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    const CGSize size = window->bounds().size;
    add(window.get(), CGRectMake(0, 0, size.width, 20), UIColor::blackColor());
    add(window.get(), CGRectMake(0, 20, size.width, 44), UIColor::colorWithWhite(0.95f, 1));
    // Keeps 10 points clear of the bars: 74 is 20 + 44 + 10 and 59 is 49 + 10, so a 320 by 568
    // screen gives 300 by 435.
    UIView* picker =
        add(window.get(), CGRectMake(10, 74, size.width - 20, size.height - 74 - 59), UIColor::colorWithWhite(0.9f, 1));
    // A 300 point picker has 25 point columns, and insetting by 1 leaves swatches 23 wide.
    const CGFloat w = picker->bounds().size.width / kSwatchColumns, h = picker->bounds().size.height / kSwatchRows;
    for (int row = 0; row < kSwatchRows; ++row)
        for (int column = 0; column < kSwatchColumns; ++column)
            add(picker, CGRectMake(column * w + 1, row * h + 1, w - 2, h - 2),
                UIColor::colorWithRed(static_cast<CGFloat>(column) / kSwatchColumns,
                                      static_cast<CGFloat>(row) / kSwatchRows, 0.5f, 1));
    UIView* tabs =
        add(window.get(), CGRectMake(0, size.height - 49, size.width, 49), UIColor::colorWithWhite(0.97f, 1));
    add(tabs, CGRectMake(0, 0, size.width / 2, 49), UIColor::colorWithRed(0.2f, 0.5f, 1, 0.3f));
    window->makeKeyAndVisible();
    return window;
}

}  // namespace kt8::bench

#pragma once
// Checks that drawing only what views marked gives the same pixels as drawing the whole screen:
// a view that changes its looks without marking itself leaves stale pixels behind, and this is
// where they show. Keep one per test, and call `check` after every step that may change the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/damage.h"
#include "platform/uikit/UIApplication.h"

namespace kt8::test {

class FrameCheck {
public:
    // `step` names what was done, for the failure message.
    void check(const std::string& step) {
        UIApplication* app = UIApplication::sharedApplication();
        app->renderIfNeeded(frame_);
        const std::optional<gfx::Bitmap> whole = app->renderIfNeeded(true);
        ASSERT_TRUE(frame_ && whole) << step;
        ASSERT_EQ(frame_->width(), whole->width()) << step;
        ASSERT_EQ(frame_->height(), whole->height()) << step;
        for (int y = 0; y < whole->height(); ++y) {
            const auto* drawn =
                frame_->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_->stride());
            const auto* truth = whole->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(whole->stride());
            if (std::memcmp(drawn, truth, static_cast<std::size_t>(whole->width()) * 4) == 0) continue;
            int x = 0;
            while (std::memcmp(drawn + x * 4, truth + x * 4, 4) == 0) ++x;
            FAIL() << "after " << step << ": a stale pixel at (" << x << ", " << y << ")";
        }
    }

private:
    std::optional<gfx::Bitmap> frame_;
};

}  // namespace kt8::test

// An app that shows the launch-like screen, for timing a launch when the settings app is not built.
#include "bench/frontends/LaunchScreen.h"
#include "platform/uikit/UIApplication.h"

namespace {

class BenchLaunchDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(BenchLaunchDelegate)
public:
    BOOL application(UIApplication*, NSDictionary*) override {
        window_ = kt8::bench::buildLaunchScreen();
        return YES;
    }

private:
    Ref<UIWindow> window_;
};
KT8_OBJC_CLASS_IMPL(BenchLaunchDelegate, UIResponder)

}  // namespace

int main(int argc, char** argv) { return UIApplicationMain(argc, argv, nullptr, "BenchLaunchDelegate"); }

// The front-end tests' app: the test screen launched through UIApplicationMain, so that either
// front end can run it as it runs the settings app.
#include "platform/uikit/UIApplication.h"
#include "tests/frontends/TestScreen.h"

namespace {

class FrontEndTestDelegate : public UIResponder, public UIApplicationDelegate {
    KT8_OBJC_CLASS(FrontEndTestDelegate)
public:
    BOOL application(UIApplication*, NSDictionary*) override {
        screen_ = kt8::test::buildTestScreen();
        return YES;
    }

private:
    kt8::test::TestScreen screen_;
};
KT8_OBJC_CLASS_IMPL(FrontEndTestDelegate, UIResponder)

}  // namespace

int main(int argc, char** argv) { return UIApplicationMain(argc, argv, nullptr, "FrontEndTestDelegate"); }

#include "tests/notes/NotesFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/deviceimage/DeviceLayout.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/png_codec.h"
#include "platform/keyboard/KeyboardClasses.h"
#include "platform/system/LibraryLoader.h"
#include "platform/system/ScriptPlayer.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/TestDevice.h"

namespace kt8::test {

namespace fs = std::filesystem;

namespace {

std::string number(CGFloat value) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a point, as a plist real needs. Output has the
    // stream's default six significant digits: 0.25 gives "0.25" and 1 gives "1".
    out.imbue(std::locale::classic());
    out << double(value);
    return out.str();
}

void writeDeviceFile(const std::string& devicePath, const std::string& contents) {
    // The temporary stream closes at the end of the statement, so the file is complete for
    // whatever reads it next. Binary mode keeps the bytes of a PNG unaltered.
    std::ofstream(hostPathFor(devicePath), std::ios::binary) << contents;
}

class NotesDevice : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt8-notes-XXXXXX").string();
        // mkdtemp creates the folder and writes its name over the X's in place, so pattern holds
        // the real path only after this call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        const auto created =
            createDevice(root_, DeviceInfo{DeviceModel::Phone, KT8_DATA_MODEL}, InstallSources{KT8_LIB_DIR});
        ASSERT_TRUE(created) << created.error();
        setDeviceRoot(root_);
        configureScreen(ScreenTraits{});

        // The settings and picture are written before the library loads, so they are already on
        // the device when its hooks start.
        writeSettings(kSavedColour);
        auto picture = gfx::Bitmap::create(kPictureWidth, 43);
        ASSERT_TRUE(picture);
        const std::vector<std::uint8_t> png = gfx::encodePNG(*picture);
        writeDeviceFile(kPicturePath, std::string(png.begin(), png.end()));

        // As an app starts: the keyboard framework, then whatever the loader finds for it.
        loadKeyboardFramework(kPhoneKeyboard);
        const HostIdentity notes{"Notes", {"com.apple.mobilenotes", "com.apple.UIKit"}};
        // Exactly one library must match this host; a second one fails the run as surely as none.
        ASSERT_EQ(loadSubstrateLibraries(notes).size(), 1u) << "the device's hook library did not load";
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing.
        fs::remove_all(root_, ignored);
    }

private:
    fs::path root_;
};

[[maybe_unused]] ::testing::Environment* const device = ::testing::AddGlobalTestEnvironment(new NotesDevice);

}  // namespace

void writeSettings(const CGFloat (&colour)[4]) {
    std::string body;
    const char* keys[] = {"r", "g", "b", "a"};
    // Pairs each key with the component at the same index, so kSavedColour begins with r as 0.25
    // and g as 0.5.
    for (int i = 0; i < 4; ++i) body += std::string("<key>") + keys[i] + "</key><real>" + number(colour[i]) + "</real>";
    writeDeviceFile(kSettingsPath,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
                        "<key>open</key><string>1</string><key>image_open</key><string>1</string></dict></plist>\n");
}

std::string longNote(std::size_t characters) {
    // The drawing tests search for "the colour", "the blue" and "To do" to place the caret. If a
    // phrase goes missing, find() returns npos, which equals the SIZE_MAX they use for the end of
    // the note.
    const char* paragraphs[] = {
        "Monday. Rain all morning, so the walk to the market waited until after lunch. The stall with the "
        "apples had the small sour ones again, which make the best cake.",
        "To do: return the library books, water the ferns, write to Grandmother about the summer.",
        "",
        "The meeting ran long. Nobody could agree on the colour for the new signs, and in the end we "
        "chose the blue that was there before, which everyone had complained about for years.",
    };
    std::string note;
    // Whole paragraphs are added until the size is reached, so the note may overshoot by part of
    // one; 0 gives an empty note. The empty paragraph still adds its newline.
    for (std::size_t i = 0; note.size() < characters; ++i) note += std::string(paragraphs[i % 4]) + "\n";
    return note;
}

void NotesTest::SetUp() {
    pool_ = new NSAutoreleasePool;
    output_ = fs::temp_directory_path() / ("kt8-notes-output-" + std::to_string(::getpid()));
    fs::create_directories(output_);
    UIApplication::sharedApplication()->setClock(clock_);
    // Every test starts on a device where Notes has saved nothing.
    (void)DeviceFiles::current().remove(kNotesFolder);
    launch();
}

void NotesTest::launch() {
    UIApplication* app = UIApplication::sharedApplication();
    delegate_ = adopt(static_cast<NotesAppDelegate*>(class_createInstance(objc_getClass("NotesAppDelegate"))));
    ASSERT_TRUE(delegate_);
    ASSERT_TRUE(delegate_->application(app, nullptr));
    app->runPendingWork();
}

void NotesTest::closeApp() {
    UIApplication* app = UIApplication::sharedApplication();
    // The process's keyboard outlives the test's app: it goes down and upright for the next one.
    if (delegate_ && note()) note()->resignFirstResponder();
    app->setInterfaceOrientation(UIInterfaceOrientationPortrait);
    settle();
    app->setKeyWindow(nullptr);
    delegate_ = nullptr;
    app->runPendingWork();
}

void NotesTest::relaunch() {
    delegate_->applicationWillTerminate(UIApplication::sharedApplication());
    closeApp();
    launch();
}

void NotesTest::TearDown() {
    closeApp();
    UIApplication::sharedApplication()->setClock(nullptr);
    delete pool_;
    std::error_code ignored;
    fs::remove_all(output_, ignored);
}

std::string NotesTest::play(const std::string& source) {
    const script::Parsed parsed = script::parse(source);
    EXPECT_FALSE(parsed.failure) << parsed.failure->message();
    ScriptPlayer player(*UIApplication::sharedApplication(), output_);
    const auto failure = player.play(parsed.commands);
    return failure ? failure->message() : "";
}

const BuiltKeyboard& NotesTest::keyboard() const {
    const BuiltKeyboard* built = KeyboardPresenter::shared().keyboard();
    EXPECT_TRUE(built) << "no keyboard has been built";
    // A reference cannot be null, so a missing keyboard is answered with an empty one. It is
    // static to outlive the call.
    static const BuiltKeyboard none;
    return built ? *built : none;
}

UIKBKeyView* NotesTest::key(const std::string& caption) const {
    if (UIKBKeyplaneView* plane = keyplane())
        for (const Ref<UIKBKeyView>& key : plane->keys())
            if (key->caption() == caption) return key.get();
    ADD_FAILURE() << "no key " << caption;
    return nullptr;
}

// Began alone leaves the finger down, which lets a test hold a key; the caller must end the touch.
// The key is looked up again for each phase, so its caption must still be showing when the finger
// lifts.
void NotesTest::touchKey(const std::string& caption, UITouchPhase phase) {
    UIKBKeyView* k = key(caption);
    if (!k) return;
    const CGRect frame = k->convertRect(k->bounds(), nullptr);
    UIApplication::sharedApplication()->touch(0, phase, CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    UIApplication::sharedApplication()->runPendingWork();
}

void NotesTest::tapKey(const std::string& caption) {
    touchKey(caption, UITouchPhaseBegan);
    touchKey(caption, UITouchPhaseEnded);
}

}  // namespace kt8::test

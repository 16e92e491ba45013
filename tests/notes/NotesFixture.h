#pragma once
// Notes in the test's own process, as the device runs it: on a phone of this build's data model,
// with the keyboard framework loaded and the loader having loaded the device's hook library. The
// device, the library's hooks and the process's keyboard last for the whole test program, as
// they last for an app's life; each test launches Notes afresh in a key window of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/apps/notes/NotesAppDelegate.h"
#include "platform/keyboard/KeyboardPresenter.h"
#include "tests/support/ManualClock.h"

namespace kt8::test {

// The colour the device's settings held when the program started; they also ask for the saved
// picture, a 64 by 43 PNG.
inline constexpr CGFloat kSavedColour[4] = {0.25, 0.5, 0.75, 1};
inline constexpr int kPictureWidth = 64;

// Writes the device's settings with the colour mode on in `colour` and the picture mode on.
void writeSettings(const CGFloat (&colour)[4]);

// A note of about `characters` bytes of prose in paragraphs of a few lines, some of them empty.
std::string longNote(std::size_t characters);

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plays a script that must parse; the player's failure message, empty when it passed.
    std::string play(const std::string& source);
    // Runs the loop, moving the clock past every timer due within a second.
    void settle() { EXPECT_EQ(play("wait"), ""); }

    // Notes ends as the device ends it, told first, and starts again on what it left on disk.
    void relaunch();

    UIWindow* window() const { return delegate_->window(); }
    NoteTextView* note() const { return delegate_->notesController()->textView(); }
    NotesAppDelegate* delegate() const { return delegate_.get(); }
    const BuiltKeyboard& keyboard() const;
    UIKBKeyplaneView* keyplane() const { return keyboard().keyplane.get(); }
    // The shown key with this caption; a failure when there is none.
    UIKBKeyView* key(const std::string& caption) const;
    // A finger on the key (its phase), then one turn of the loop.
    void touchKey(const std::string& caption, UITouchPhase phase);
    void tapKey(const std::string& caption);
    // Where scripts write their screenshots and dumps.
    const std::filesystem::path& outputFolder() const { return output_; }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();

private:
    void launch();
    void closeApp();

    NSAutoreleasePool* pool_ = nullptr;
    Ref<NotesAppDelegate> delegate_;
    std::filesystem::path output_;
};

}  // namespace kt8::test

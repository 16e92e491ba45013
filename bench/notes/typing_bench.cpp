// One key typed into Notes with the keyboard raised: the tap on the key, the edit of the note and
// the frame it draws, at the end and in the middle of notes of 10, 10,000 and 100,000 characters
// of prose. The short note is the reference: a key should cost the same in a long note.
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bench/BenchDevice.h"
#include "platform/graphics/bitmap.h"
#include "platform/apps/notes/NotesAppDelegate.h"
#include "platform/keyboard/KeyboardClasses.h"
#include "platform/keyboard/KeyboardPresenter.h"
#include "platform/keyboard/UIKBKeyView.h"
#include "platform/keyboard/UIKBKeyplaneView.h"
#include "platform/uikit/UIApplication.h"

namespace {

// Sentences of plain words in paragraphs of two to six, as notes are written; the same every run.
std::string prose(std::size_t characters) {
    static const char* const words[] = {
        "the",     "garden", "needs",   "water",  "before", "we",     "leave", "for",   "station",
        "and",     "Anna",   "said",    "that",   "train",  "is",     "late",  "again", "so",
        "bring",   "coats",  "because", "rain",   "will",   "come",   "after", "lunch", "remember",
        "tickets", "on",     "table",   "by",     "window", "call",   "baker", "about", "cake",
        "Sunday",  "a",      "few",     "apples", "from",   "market", "might", "do",    "instead",
    };
    std::string text;
    unsigned seed = 8;
    const auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    while (text.size() < characters) {
        const unsigned sentences = 2 + next(5);
        for (unsigned s = 0; s < sentences; ++s) {
            const unsigned length = 6 + next(12);
            for (unsigned w = 0; w < length; ++w) {
                std::string word = words[next(std::size(words))];
                if (w == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
                text += word;
                text += w + 1 == length ? ". " : (next(8) == 0 ? ", " : " ");
            }
        }
        text.back() = '\n';
    }
    text.resize(characters);
    return text;
}

// Notes launched on a phone of its own, with the keyboard raised for the note.
class TypingNotes {
public:
    TypingNotes() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt8-bench-typing-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        std::string error;
        if (!kt8::bench::openDevice(root_, &error)) std::abort();
        kt8::loadKeyboardFramework(kt8::kPhoneKeyboard);
        UIApplication* app = UIApplication::sharedApplication();
        delegate_ = adopt(static_cast<NotesAppDelegate*>(class_createInstance(objc_getClass("NotesAppDelegate"))));
        delegate_->application(app, nullptr);
        app->runPendingWork();
        if (!note()->becomeFirstResponder()) std::abort();
        // The keyboard slides up on the application's clock.
        for (int turn = 0; turn < 200 && !kt8::KeyboardPresenter::shared().isShown(); ++turn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            app->runPendingWork();
        }
        if (!kt8::KeyboardPresenter::shared().isShown()) std::abort();
        for (const Ref<kt8::UIKBKeyView>& key : kt8::KeyboardPresenter::shared().keyboard()->keyplane->keys())
            if (key->key().caption == "e") keyE_ = key->convertRect(key->bounds(), nullptr);
        if (CGRectIsEmpty(keyE_)) std::abort();
    }
    ~TypingNotes() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    UITextView* note() const { return delegate_->notesController()->textView(); }
    // A finger down and up on the key, and the frame that shows it.
    void tapKey() {
        UIApplication* app = UIApplication::sharedApplication();
        const CGPoint centre = CGPointMake(CGRectGetMidX(keyE_), CGRectGetMidY(keyE_));
        app->touch(0, UITouchPhaseBegan, centre);
        app->touch(0, UITouchPhaseEnded, centre);
        drawFrame();
    }
    void drawFrame() {
        UIApplication* app = UIApplication::sharedApplication();
        app->runPendingWork();
        app->renderIfNeeded(frame_);
        benchmark::DoNotOptimize(frame_);
    }

private:
    std::filesystem::path root_;
    Ref<NotesAppDelegate> delegate_;
    CGRect keyE_ = CGRectZero;
    std::optional<kt8::gfx::Bitmap> frame_;
};

TypingNotes& notes() {
    static TypingNotes launched;
    return launched;
}

// Arguments: where the caret is (0 at the end, 1 in the middle) and the note's length.
void KeyTyped(benchmark::State& state) {
    TypingNotes& typing = notes();
    const auto length = static_cast<std::size_t>(state.range(1));
    typing.note()->setText(NSString::stringWithUTF8String(prose(length)));
    typing.note()->setCaretOffset(state.range(0) == 0 ? length : length / 2);
    typing.drawFrame();
    for (auto _ : state) {
        typing.tapKey();
        // The note goes back to its length, so that every key meets the same note.
        state.PauseTiming();
        typing.note()->deleteBackward();
        typing.drawFrame();
        state.ResumeTiming();
    }
}

BENCHMARK(KeyTyped)
    ->ArgNames({"middle", "chars"})
    ->ArgsProduct({{0, 1}, {10, 10'000, 100'000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

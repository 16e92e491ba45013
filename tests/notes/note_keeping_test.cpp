// The note kept on disk: written when Notes leaves the front or is told it ends, and at most a
// few seconds after typing otherwise; shown again when Notes starts; a bad file or a failed write
// costs the note, never the app.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/apps/notes/NoteFile.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/SystemLog.h"
#include "tests/notes/NotesFixture.h"

namespace kt8::test {
namespace {

namespace fs = std::filesystem;

// The helpers reach the note's file straight on the host's disk, not through the code of Notes, so
// a test compares the very bytes left there or plants bytes Notes would not write.
class NoteKeeping : public NotesTest {
protected:
    // What the note's file holds; nothing when there is none.
    static std::optional<std::string> noteOnDisk() {
        std::ifstream in(hostPathFor(kNotePath), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream out;
        // Copying an empty file sets the stream's fail bit but leaves `out` empty, so an empty
        // file gives "" and a missing one gives nothing.
        out << in.rdbuf();
        return out.str();
    }
    static void putOnDisk(const std::string& contents) {
        fs::create_directories(hostPathFor(kNotesFolder));
        std::ofstream(hostPathFor(kNotePath), std::ios::binary) << contents;
    }
    // `text` goes into the script between quotes, so its escapes are the script's: "\\n" in C++
    // arrives there as \n and types a line break. A failure here ends only this helper, not the
    // test that called it.
    void typeInNote(const std::string& text) { ASSERT_EQ(play("tap \"note text\"\ntype \"" + text + "\""), ""); }
    void leaveFront() { delegate()->applicationDidEnterBackground(UIApplication::sharedApplication()); }

    // The system log's lines from Notes (the hook library logs its own).
    std::vector<std::string> logged;
    // Declared after `logged`, so it is destroyed first and the vector it writes to outlives it.
    SystemLogObserver log{[this](const std::string& line) {
        if (line.starts_with("Notes: ")) logged.push_back(line);
    }};
};

TEST_F(NoteKeeping, WhatWasTypedIsOnDiskOnceNotesLeavesTheFrontOrIsToldItEnds) {
    const struct {
        const char* what;
        void (*event)(NotesAppDelegate*);
    } cases[] = {
        {"leaving the front",
         [](NotesAppDelegate* d) { d->applicationDidEnterBackground(UIApplication::sharedApplication()); }},
        {"told it ends", [](NotesAppDelegate* d) { d->applicationWillTerminate(UIApplication::sharedApplication()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)DeviceFiles::current().remove(kNotesFolder);
        // With the folder gone and the note empty, a file found later can only come from this
        // case's typing and event.
        note()->setText(nullptr);
        typeInNote(std::string("Milk ") + c.what);
        EXPECT_EQ(noteOnDisk(), std::nullopt) << "a key writes nothing by itself";
        c.event(delegate());
        EXPECT_EQ(noteOnDisk(), std::string("Milk ") + c.what);
        EXPECT_FALSE(note()->hasUnsavedChanges());
    }
}

TEST_F(NoteKeeping, NotesStartedAgainShowsTheNoteItLeftWithTheCaretAtItsEnd) {
    typeInNote("Line one\\nline two");
    relaunch();
    EXPECT_EQ(note()->text()->string(), "Line one\nline two");
    EXPECT_EQ(play("tap \"note text\"\ntype \"!\"\nexpect-text \"note text\" \"Line one\\nline two!\""), "");
}

TEST_F(NoteKeeping, TypingIsWrittenOnceAfterAPauseAndNothingWaitsAtRest) {
    ASSERT_EQ(play("tap \"note text\"\ntap \"delete\""), "");
    EXPECT_FALSE(UIApplication::sharedApplication()->secondsUntilNextTimer()) << "a key that changed nothing";

    typeInNote("abc");
    const std::optional<double> due = UIApplication::sharedApplication()->secondsUntilNextTimer();
    ASSERT_TRUE(due);
    EXPECT_LE(*due, NoteTextView::kSaveDelay);
    // Stops 0.01 s short of the timer, then steps 0.02 s on, to 0.01 s past it. settle() would not
    // do here: it moves the clock by itself and could run the save too early.
    clock_->advance(*due - 0.01);
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(noteOnDisk(), std::nullopt) << "written before the pause was over";
    clock_->advance(0.02);
    UIApplication::sharedApplication()->runPendingWork();
    EXPECT_EQ(noteOnDisk(), "abc") << "every key typed before the pause, in one write";
    EXPECT_FALSE(UIApplication::sharedApplication()->secondsUntilNextTimer());

    // With nothing new typed, leaving the front writes nothing: a file removed stays removed.
    fs::remove(hostPathFor(kNotePath));
    leaveFront();
    EXPECT_EQ(noteOnDisk(), std::nullopt);
}

TEST_F(NoteKeeping, ABadFileStartsWhatCanBeReadAndIsKeptUntilANewNoteIsTyped) {
    const std::string replacement = "\xEF\xBF\xBD";
    // Bytes that cannot be decoded each become one replacement character: \xE9 gives one, \xFF\xFE
    // two, and nothing is logged. The NUL needs the length 7, as a plain C string would end at
    // "be". What cannot be taken as a note at all shows an empty one and logs a single line.
    const struct {
        const char* what;
        std::function<void()> make;
        std::string shown;
        bool logged;
    } cases[] = {
        {"an empty file", [] { putOnDisk(""); }, "", false},
        {"bytes that are not UTF-8", [] { putOnDisk("caf\xE9 \xFF\xFE ok"); },
         "caf" + replacement + " " + replacement + replacement + " ok", false},
        {"a NUL inside", [] { putOnDisk(std::string("be\0fore", 7)); }, "be" + replacement + "fore", false},
        {"longer than a note", [] { putOnDisk(std::string(kLongestNote + 1, 'x')); }, "", true},
        {"a folder", [] { fs::create_directories(hostPathFor(kNotePath)); }, "", true},
        {"a FIFO",
         [] {
             fs::create_directories(hostPathFor(kNotesFolder));
             // Opening a FIFO to read normally waits for a writer, and none comes here, so a plain
             // blocking open would hang the launch.
             ASSERT_EQ(::mkfifo(hostPathFor(kNotePath).c_str(), 0644), 0);
         },
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)DeviceFiles::current().remove(kNotesFolder);
        c.make();
        const auto before = fs::status(hostPathFor(kNotePath)).type();
        const bool regular = before == fs::file_type::regular;
        // Only a regular file is read back: noteOnDisk() would wait for ever on the FIFO.
        const std::optional<std::string> contents = regular ? noteOnDisk() : std::nullopt;
        logged.clear();
        // The old Notes is told it ends while the planted file is already there; having nothing
        // unsaved, it must leave the file for the new one to read.
        relaunch();
        EXPECT_EQ(note()->text()->string(), c.shown);
        EXPECT_EQ(logged.size(), c.logged ? 1u : 0u);
        if (!logged.empty()) {
            EXPECT_NE(logged[0].find(std::string("Notes: cannot read ") + kNotePath), std::string::npos) << logged[0];
        }

        leaveFront();
        EXPECT_EQ(fs::status(hostPathFor(kNotePath)).type(), before) << "what the person did not change stays";
        if (regular) {
            EXPECT_EQ(noteOnDisk(), contents);
        }
    }
}

TEST_F(NoteKeeping, AFailedWriteIsALineInTheLogAndTheNoteIsWrittenOnceItCanBe) {
    // A plain file is put where the notes folder belongs, so the folder cannot be made and the
    // write fails.
    fs::create_directories(hostPathFor("/var/mobile/Library"));
    std::ofstream(hostPathFor(kNotesFolder)) << "not a folder";
    typeInNote("Keep me");
    leaveFront();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Notes: the note was not saved: "), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(kNotesFolder), std::string::npos) << logged[0];
    EXPECT_EQ(logged[0].find(deviceRoot().string()), std::string::npos) << "the device path, not the host's";
    EXPECT_TRUE(note()->hasUnsavedChanges());

    fs::remove(hostPathFor(kNotesFolder));
    // Nothing is typed in between: the change still counted as unsaved is what makes this second
    // leaving write.
    leaveFront();
    EXPECT_EQ(noteOnDisk(), "Keep me");
}

TEST_F(NoteKeeping, EveryNoteWrittenIsReadBackAndOneTooLongToBeIsNotWritten) {
    ASSERT_TRUE(writeNote("short"));
    // One byte over the limit is refused and logged; a note of exactly the limit, further down, is
    // written and read back, so the limit itself is still allowed.
    EXPECT_FALSE(writeNote(std::string(kLongestNote + 1, 'x')));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("longer than " + std::to_string(kLongestNote)), std::string::npos) << logged[0];
    EXPECT_EQ(readNote(), "short") << "the last note that fits stays";

    const std::string longest(kLongestNote, 'x');
    ASSERT_TRUE(writeNote(longest));
    EXPECT_EQ(readNote(), longest);
    EXPECT_EQ(logged.size(), 1u);
}

}  // namespace
}  // namespace kt8::test

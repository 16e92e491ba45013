// Temporaries of writers killed halfway are removed by the next write in their folder; a live
// writer's temporary never is, even while the writer is stopped. The file written is always the
// old or the new one whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/WriterTemporary.h"
#include "tests/support/ResultAssertions.h"
#include "tests/support/PlatformTest.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPicture = "/Library/Application Support/Ktint8/backImage/backimage.png";
// Large enough that the writer is caught with its temporary in place nearly every time.
constexpr std::size_t kLargeFileBytes = std::size_t{48} << 20;

// Sorted because a directory is listed in no set order. A leading dot sorts before a letter, so a
// temporary comes ahead of "backimage.png" and the tests can take it as the first name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool isTemporary(const std::string& name) { return name.find(".kt8tmp.") != std::string::npos; }

// A process that has ended and been reaped: its PID names nobody.
pid_t deadPid() {
    const pid_t child = ::fork();
    // `_exit` ends the child without running the test program's exit handlers or flushing the
    // output buffers it copied from its parent.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Each test starts with "old" at the target, so a replaced file can be told from an untouched one.
// A test that needs a writer caught in the act forks one through `writerStoppedMidWrite`; the PID
// it gets back is a stopped child, which the test must kill or continue, and then reap.
class OrphanTemporaryTest : public platform_test::DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        target = prepareFolderFor(kPicture);
        folder = target.parent_path();
        ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteFile(target, bytesOf("old"))));
        // Filled before any fork, so the child inherits the data ready made and spends its time on
        // the write itself.
        large.assign(kLargeFileBytes, 'n');
    }

    // Starts a child writing `large` over the target and stops it while its temporary is there;
    // the child's PID, or -1 when it finished first every time.
    pid_t writerStoppedMidWrite() {
        // Catching the writer is a race, so it is tried up to 20 times, each with a new child and
        // the old file back in place.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const pid_t writer = ::fork();
            // The child reports whether its write succeeded through its exit status, which the
            // test of a continued writer checks at the end.
            if (writer == 0) ::_exit(kt8::atomicWriteFile(target, large) ? 0 : 1);
            if (stoppedWithItsTemporary(writer)) return writer;
            // It finished before it could be caught: the old file goes back for the next try.
            if (!kt8::atomicWriteFile(target, bytesOf("old"))) break;
        }
        // Also reached when the old file could not be put back, since a further try would then
        // start from the wrong contents.
        return -1;
    }

    // True with `writer` stopped and its temporary in the folder; false with it ended and reaped.
    bool stoppedWithItsTemporary(pid_t writer) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The temporary is looked for twice. The writer may rename it or end between the first
            // sight and the stop signal, so only a second look, with the writer known to be
            // stopped, proves that it was caught halfway.
            if (std::ranges::any_of(namesIn(folder), isTemporary)) {
                ::kill(writer, SIGSTOP);
                int status = 0;
                ::waitpid(writer, &status, WUNTRACED);
                // `WUNTRACED` makes the wait return for a stopped child as well as an ended one.
                // If it ended instead, this wait has already reaped it, and its PID must not be
                // signalled again.
                if (!WIFSTOPPED(status)) return false;
                if (std::ranges::any_of(namesIn(folder), isTemporary)) return true;
                // Stopped, but too late: the temporary is already gone. The writer is then killed
                // and reaped below, as it is when the deadline passes.
                break;
            }
            // With `WNOHANG` the wait gives 0 while the child still runs, and its PID once it has
            // ended, which also reaps it.
            if (::waitpid(writer, nullptr, WNOHANG) == writer) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        return false;
    }

    fs::path target;
    fs::path folder;
    std::vector<std::uint8_t> large;
};

}  // namespace

// The kill gives the writer no chance to tidy up, and its end releases any lock it held. What it
// leaves is therefore a half-written temporary that is unlocked and names an ended process.
TEST_F(OrphanTemporaryTest, AWriterKilledMidWriteLeavesATemporaryThatTheNextWriteInTheFolderRemoves) {
    const pid_t writer = writerStoppedMidWrite();
    ASSERT_GT(writer, 0) << "the writer always finished before it could be stopped";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    const std::vector<std::string> left = namesIn(folder);
    ASSERT_EQ(left.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // For a writer with PID 4321 the name must begin ".backimage.png.kt8tmp.4321.".
    EXPECT_EQ(left[0].rfind(".backimage.png.kt8tmp." + std::to_string(writer) + ".", 0), 0u) << left[0];
    EXPECT_EQ(platform_test::readFile(target), "old");

    // A different file is written on purpose: the tidying goes by folder, not by the name of the
    // file being replaced.
    ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteFile(folder / "other.png", bytesOf("other"))));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"backimage.png", "other.png"}));
    EXPECT_EQ(platform_test::readFile(target), "old");
}

TEST_F(OrphanTemporaryTest, AStoppedWritersTemporaryIsKeptAndItsWriteCompletesWhenItGoesOn) {
    const pid_t writer = writerStoppedMidWrite();
    ASSERT_GT(writer, 0) << "the writer always finished before it could be stopped";
    std::vector<std::string> before = namesIn(folder);
    ASSERT_EQ(before.size(), 2u);

    // Two chances to remove the temporary wrongly: the tidying that comes with a write, then the
    // same tidying called directly.
    ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteFile(folder / "other.png", bytesOf("other"))));
    kt8::removeOrphanedTemporaries(folder);
    EXPECT_TRUE(fs::exists(folder / before[0]));
    EXPECT_EQ(platform_test::readFile(target), "old");

    ::kill(writer, SIGCONT);
    // Without `WUNTRACED` this wait returns only when the continued writer has ended, so the
    // checks below see its finished work.
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    // The size tells the outcomes apart: 50331648 bytes for the new file, 3 for "old".
    EXPECT_EQ(fs::file_size(target), kLargeFileBytes);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"backimage.png", "other.png"}));
}

// The first two rows meet every condition for removal: a leading dot, the marker, an ended
// writer's PID, a random part of six characters, a regular file and no lock. Each later row breaks
// one of them and must be kept.
TEST_F(OrphanTemporaryTest, OnlyUnlockedTemporariesOfEndedWritersAreRemoved) {
    enum class Kind { File, Folder, Link };
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(::getpid());
    const struct {
        const char* what;
        std::string name;
        Kind kind;
        bool locked;
        bool removed;
    } cases[] = {
        {"an ended writer's", ".backimage.png.kt8tmp." + dead + ".Ab12Cd", Kind::File, false, true},
        {"an ended writer's of another file", ".notes.plist.kt8tmp." + dead + ".zz99ZZ", Kind::File, false, true},
        {"one whose PID ended but whose lock is held", ".a.png.kt8tmp." + dead + ".Ab12Cd", Kind::File, true, false},
        {"a live writer's not yet locked", ".backimage.png.kt8tmp." + live + ".Ab12Cd", Kind::File, false, false},
        {"a name without the marker", ".backimage.png." + dead + ".Ab12Cd", Kind::File, false, false},
        {"a name without the leading dot", "backimage.png.kt8tmp." + dead + ".Ab12Cd", Kind::File, false, false},
        {"a random part mkstemp never makes", ".backimage.png.kt8tmp." + dead + ".Ab1", Kind::File, false, false},
        {"a PID that is not a number", ".backimage.png.kt8tmp.x" + dead + ".Ab12Cd", Kind::File, false, false},
        {"a folder", ".b.png.kt8tmp." + dead + ".Ab12Cd", Kind::Folder, false, false},
        {"a symbolic link", ".c.png.kt8tmp." + dead + ".Ab12Cd", Kind::Link, false, false},
    };
    // Closing a descriptor would release its lock, so these stay open until the outcome has been
    // checked.
    std::vector<int> held;
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        if (c.kind == Kind::Folder) fs::create_directory(path);
        // The link leads to the target, a regular file, so a check that followed links would take
        // it for a removable temporary.
        if (c.kind == Kind::Link) fs::create_symlink(target, path);
        if (c.kind != Kind::File) continue;
        platform_test::writeFile(path, "half");
        if (!c.locked) continue;
        held.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // An flock lock belongs to this one opening of the file, so it also holds against the
        // write below, although that runs in the same process.
        ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
    }

    ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteFile(target, bytesOf("new"))));
    // `symlink_status` looks at the link itself rather than at what it leads to.
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(folder / c.name)), c.removed) << c.what;
    EXPECT_EQ(platform_test::readFile(target), "new");
    for (const int fd : held) ::close(fd);
}

TEST_F(OrphanTemporaryTest, ATemporaryNamesItsWriterAndIsLockedFromTheStart) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // The folder's descriptor is needed only for the creation; the temporary comes with a
    // descriptor of its own, which holds the lock.
    const std::optional<kt8::WriterTemporary> temporary = kt8::createWriterTemporary(dir, "backimage.png");
    ::close(dir);
    ASSERT_TRUE(temporary);
    const std::string& name = temporary->name;
    const std::string stem = ".backimage.png.kt8tmp." + std::to_string(::getpid()) + ".";
    EXPECT_EQ(name.rfind(stem, 0), 0u) << name;
    // Six is the length of the random part that mkstemp fills in.
    EXPECT_EQ(name.size(), stem.size() + 6) << name;

    const int other = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // The file is opened a second time because locking again through the temporary's own
    // descriptor would succeed. A separate opening is refused, which shows that the lock was taken
    // by the time the temporary was handed over.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ::unlink((folder / name).c_str());
    ::close(temporary->fd);
}

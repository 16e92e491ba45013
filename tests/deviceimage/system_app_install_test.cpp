// The device's own apps are installed whole and only when missing or older than the build's:
// several devices starting at once on one folder, or a start killed halfway, never show a missing
// or partial bundle, and a device whose bundles are current is not written at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/deviceimage/InstalledApps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A scratch folder stands in for a device, and the tests run the installer against it with builds
// that differ only in their letter and file age. Each build's share folder holds three files
// marked with its letter, so comparing contents shows which build a bundle came from and whether a
// file was cut short. File times make one build newer than another. The tests with several starts
// fork real processes, which report through exit codes, and the parent judges the folder once they
// are gone.
constexpr const char* kBundle = "Notes.app";
// Large enough that copying it takes a while, so that a start can be killed halfway through.
constexpr std::size_t kPayloadBytes = std::size_t{8} << 20;

// A file that is missing or cannot be opened reads as an empty string. No bundle file is empty, so
// versionsInstalled() takes that for a file that is not whole.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is closed at the end of the statement, so nothing is written later that
// could undo the time share() sets next.
void writeFile(const fs::path& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

// Only the Version entry differs between builds; the name and executable stay Notes, so the app is
// looked up the same way whichever build is installed.
std::string infoOf(char version) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
           "<key>CFBundleDisplayName</key><string>Notes</string>\n<key>CFBundleExecutable</key><string>Notes</"
           "string>\n" +
           "<key>Version</key><string>" + version + "</string>\n</dict>\n</plist>\n";
}

using BundleFiles = std::vector<std::pair<std::string, std::string>>;

// The files of one build's bundle, by name.
const BundleFiles& filesOf(char version) {
    // Kept for the whole run, because each payload is 8 MiB and versionsInstalled() asks for it
    // again and again. Map entries do not move when others are added, so references handed out
    // earlier stay valid.
    static std::map<char, BundleFiles> made;
    auto [found, fresh] = made.try_emplace(version);
    if (fresh)
        found->second = {{"Info.plist", infoOf(version)},
                         {"Icon@2x.png", std::string(300, version)},
                         {"Payload.bin", std::string(kPayloadBytes, version)}};
    return found->second;
}

class SystemAppInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the same string then holds the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "kt8-install-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        root = folder / "device";
        fs::create_directories(root / "Applications");
        fs::create_directories(folder / "bin");
        writeFile(folder / "bin/Notes", "#!/bin/sh\n");
        fs::permissions(folder / "bin/Notes", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A build's share folder holding the bundle of `version`, made `age` ago.
    fs::path share(char version, std::chrono::seconds age) const {
        const fs::path share = folder / (std::string("share-") + version);
        fs::create_directories(share / kBundle);
        // Taken once, so that all files of a build carry the same time.
        const auto when = fs::file_time_type::clock::now() - age;
        for (const auto& [name, contents] : filesOf(version)) {
            writeFile(share / kBundle / name, contents);
            // Must follow the write, which would otherwise set the time back to now.
            fs::last_write_time(share / kBundle / name, when);
        }
        return share;
    }

    fs::path bundle() const { return root / "Applications" / kBundle; }

    // Which version every file of the installed bundle is whole in; a file that is missing or
    // matches no version whole gives '?'.
    std::string versionsInstalled(const std::string& versions) const {
        // One letter per file, in the order of filesOf(): "aab" means a payload from b beside the
        // other two files from a. `versions` needs at least one letter, as the first supplies the
        // file names.
        std::string found;
        for (const auto& [name, contents] : filesOf(versions[0])) {
            const std::string installed = readFile(bundle() / name);
            char whole = '?';
            for (const char version : versions)
                for (const auto& [other, expected] : filesOf(version))
                    if (other == name && installed == expected) whole = version;
            found += whole;
        }
        return found;
    }

    // Everything beside the bundle counts, hidden names too, so a temporary folder the installer
    // left there shows up.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "Applications"))
            if (entry.path().filename() != kBundle) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder, root;
};

// A replaced file gets another inode, and a rewrite in place moves the change time, which, unlike
// the modification time, a program cannot simply set back.
struct Identity {
    ino_t inode;
    std::int64_t changed;
    friend bool operator==(const Identity&, const Identity&) = default;
};

Identity identityOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {info.st_ino, std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

TEST_F(SystemAppInstallTest, AMissingBundleIsInstalledWholeAndACurrentOneIsNotWrittenAgain) {
    const fs::path build = share('a', 100s);
    const auto installed = kt8::device::installSystemApps(root, build);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(versionsInstalled("a"), "aaa");
    const auto apps = kt8::device::installedApps(root, folder / "bin", 64);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Notes");

    std::vector<Identity> before;
    // Folders are recorded too: adding or removing a name moves a folder's change time, so even a
    // temporary entry made and deleted again would show.
    for (const auto& entry : fs::recursive_directory_iterator(root)) before.push_back(identityOf(entry.path()));
    before.push_back(identityOf(root / "Applications"));
    const auto again = kt8::device::installSystemApps(root, build);
    ASSERT_TRUE(again) << again.error();
    std::vector<Identity> after;
    for (const auto& entry : fs::recursive_directory_iterator(root)) after.push_back(identityOf(entry.path()));
    after.push_back(identityOf(root / "Applications"));
    EXPECT_EQ(after, before) << "a current bundle was written again";
}

TEST_F(SystemAppInstallTest, AnOlderBundleIsReplacedWholeAndANewerOneKept) {
    ASSERT_TRUE(kt8::device::installSystemApps(root, share('a', 200s)));
    ASSERT_TRUE(kt8::device::installSystemApps(root, share('b', 100s)));
    EXPECT_EQ(versionsInstalled("ab"), "bbb");
    // This writes the share of a afresh, yet its files are still about 100 seconds older than
    // those of b.
    ASSERT_TRUE(kt8::device::installSystemApps(root, share('a', 200s)));
    EXPECT_EQ(versionsInstalled("ab"), "bbb") << "an older build must not replace a newer bundle";
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SystemAppInstallTest, StartsAtOnceOnOneFolderNeverShowAMissingOrPartialBundle) {
    const std::string versions = "abcd";
    std::vector<fs::path> shares;
    // Ages run 400, 300, 200 and 100 seconds for a to d, which makes d the newest.
    for (std::size_t i = 0; i < versions.size(); ++i)
        shares.push_back(share(versions[i], std::chrono::seconds(100 * (versions.size() - i))));
    // With a in place before anything is forked, the watcher has no excuse for finding the bundle
    // missing.
    ASSERT_TRUE(kt8::device::installSystemApps(root, shares[0]));

    // Each start installs its build and then looks for its app, as `kt8 run` does; a watcher
    // reads the bundle all the while.
    std::vector<pid_t> starts;
    // Counts 3, 2, 1 and leaves out the installed a. The newest build starts first, so the older
    // ones come after it and must not replace it.
    for (std::size_t i = versions.size(); i-- > 1;) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it never returns into the test and runs TearDown on
        // the folder the others still use.
        if (pid == 0) {
            const bool installed = static_cast<bool>(kt8::device::installSystemApps(root, shares[i]));
            const auto apps = kt8::device::installedApps(root, folder / "bin", 64);
            ::_exit(installed && apps.size() == 1 ? 0 : 1);
        }
        starts.push_back(pid);
    }
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        for (int look = 0; look < 50; ++look) {
            const std::string seen = versionsInstalled(versions);
            // A mix such as "ddc" is accepted, since the bundle may be replaced between two reads;
            // only a file whole in no version fails.
            if (seen.find('?') != std::string::npos) ::_exit(2);
            if (kt8::device::installedApps(root, folder / "bin", 64).size() != 1) ::_exit(3);
        }
        ::_exit(0);
    }
    for (const pid_t pid : starts) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a start saw no Notes, or failed";
    }
    int status = 0;
    ::waitpid(watcher, &status, 0);
    // The message prints the raw wait status: on Linux, exit code 2 appears as 512 and 3 as 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the watcher saw a partial bundle: " << status;
    // Whatever order the starts finish in, the newest build must be the one left.
    EXPECT_EQ(versionsInstalled(versions), "ddd");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SystemAppInstallTest, AStartKilledHalfwayLeavesTheOldBundleWholeAndItsLeftoversGo) {
    ASSERT_TRUE(kt8::device::installSystemApps(root, share('a', 1000s)));
    // A short delay may kill the start before it writes anything, and a long one may let it
    // finish; the checks accept either outcome.
    const std::chrono::milliseconds delays[] = {0ms, 1ms, 3ms, 10ms, 30ms};
    // Two letters are enough, as each round gives the other one newer times: b at 900 seconds, a
    // at 800, and so on to b at 500.
    char next = 'b';
    for (std::size_t i = 0; i < std::size(delays); ++i) {
        SCOPED_TRACE(delays[i].count());
        // Each start brings a build newer than any before it.
        const fs::path build = share(next, std::chrono::seconds(900 - 100 * std::int64_t(i)));
        const pid_t start = ::fork();
        if (start == 0) ::_exit(kt8::device::installSystemApps(root, build) ? 0 : 1);
        // A start that has already finished keeps its process id until waitpid, so the kill cannot
        // hit another process. Waiting also ensures it is gone before the bundle is read and a
        // share is rewritten.
        std::this_thread::sleep_for(delays[i]);
        ::kill(start, SIGKILL);
        ::waitpid(start, nullptr, 0);
        const std::string seen = versionsInstalled("ab");
        // Nothing is running now, so unlike in the watcher's test a mix of versions is a failure.
        EXPECT_TRUE(seen == "aaa" || seen == "bbb") << seen;
        next = next == 'a' ? 'b' : 'a';
    }
    // The next start finds what killed ones left, and removes it.
    ASSERT_TRUE(kt8::device::installSystemApps(root, share(next, 0s)));
    // After five rounds `next` is back at a, so "aaa" is expected.
    EXPECT_EQ(versionsInstalled("ab"), std::string(3, next));
    // The message is evaluated only on failure, when there is a first name to show.
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

TEST_F(SystemAppInstallTest, ABundleThatIsALinkOutsideTheDeviceIsRefusedNotWrittenThrough) {
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside, bundle());
    const auto installed = kt8::device::installSystemApps(root, share('a', 100s));
    ASSERT_FALSE(installed);
    // The error must name the path as the device sees it, without the host folder in front.
    EXPECT_NE(installed.error().find("refused /Applications/Notes.app"), std::string::npos) << installed.error();
    EXPECT_EQ(installed.error().find(folder.string()), std::string::npos) << installed.error();
    EXPECT_TRUE(fs::is_empty(outside));
    // The link itself must also survive: replacing it with a real bundle would be no refusal.
    EXPECT_TRUE(fs::is_symlink(bundle()));
}

}  // namespace

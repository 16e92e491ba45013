// Replacing the settings file whole: failures leave nothing behind, success leaves only the
// file, and a reader running alongside a writer never sees a partial or missing file.
#include <atomic>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "tests/support/PlatformTest.h"

namespace {

// Exercises whole-file replacement through NSMutableDictionary's writeToFile() and through
// kt8::atomicWriteFile(), inside the device root the fixture supplies. The dictionaries come from
// labelled(), whose "kind" and key count let a reader tell which one it loaded and whether it is
// complete. After a write, entriesOf() lists the folder so that a leftover temporary shows up as
// an extra name. The last test forks a writer process and reads in the parent, and the two share
// one stop flag through an anonymous shared mapping.
constexpr const char* kFolder = "/var/mobile/Library/Preferences";
constexpr const char* kSettings = "/var/mobile/Library/Preferences/com.test.settings.plist";

using AtomicWriteTest = platform_test::DeviceRootTest;

// Gives bare file names, in whatever order the system lists them, so comparing the result with a
// fixed vector works only for zero or one entry. A folder that doesn't exist makes
// directory_iterator throw.
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
    return entries;
}

// A view, not a copy: the text must outlive the span. The literal passed below lives as long as
// the program.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A dictionary whose "kind" names it and whose size is `extraKeys` more than two.
Ref<NSMutableDictionary> labelled(const char* kind, int extraKeys) {
    Ref<NSMutableDictionary> dict = adopt(NSMutableDictionary::alloc()->initWithCapacity(0));
    dict->setObject(NSString::stringWithUTF8String(kind), "kind"_ns);
    dict->setObject(NSNumber::numberWithLongLong(extraKeys), "extra"_ns);
    // With 400 extra keys this adds key0 to key399, valued 0.0 to 199.5, and the count becomes
    // 402.
    for (int i = 0; i < extraKeys; ++i)
        dict->setObject(NSNumber::numberWithDouble(i * 0.5), NSString::stringWithFormat("key%d"_ns, i));
    return dict;
}

}  // namespace

TEST_F(AtomicWriteTest, AWriteIntoAMissingFolderFailsAndLeavesNothing) {
    NSAutoreleasePool pool;
    // Only the parent is made, so the write finds no "Missing" folder. The empty listing at the
    // end also shows that the write didn't create that folder itself.
    std::filesystem::create_directories(root() / "var/mobile");
    Ref<NSMutableDictionary> dict = labelled("small", 0);
    const NSString* path = "/var/mobile/Missing/settings.plist"_ns;

    std::string error;
    EXPECT_FALSE(dict->writeToFile(path, &error));
    EXPECT_NE(error.find("Missing"), std::string::npos) << error;
    EXPECT_EQ(dict->writeToFile(path, YES), NO);
    EXPECT_EQ(entriesOf(root() / "var/mobile"), std::vector<std::filesystem::path>{});
}

TEST_F(AtomicWriteTest, AWriteReplacesTheFileWholeAndLeavesNoTemporaries) {
    NSAutoreleasePool pool;
    const std::filesystem::path file = prepareFolderFor(kSettings);
    // The old file is far longer than the new one. Writing over its start without cutting the rest
    // would leave a tail of x's, which the size check below would catch.
    platform_test::writeFile(file, std::string(20000, 'x'));

    ASSERT_TRUE(labelled("small", 0)->writeToFile(NSString::stringWithUTF8String(kSettings), YES));

    const NSDictionary* read = NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8String(kSettings));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count(), 2u);
    EXPECT_LT(std::filesystem::file_size(file), 1000u);
    EXPECT_EQ(entriesOf(file.parent_path()), std::vector<std::filesystem::path>{file.filename()});
    // The mask keeps the nine permission bits: the owner reads and writes, everyone else only
    // reads.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms(0644));
}

TEST_F(AtomicWriteTest, AFailedRenameKeepsTheOldContentsAndRemovesTheTemporary) {
    const std::filesystem::path folder = prepareFolderFor(kSettings).parent_path();
    const std::filesystem::path occupied = folder / "occupied";
    // A file can't be renamed onto a directory, so the destination itself forces the failure. The
    // child folder serves as the old contents that must survive.
    std::filesystem::create_directories(occupied / "inside");

    const auto written = kt8::atomicWriteFile(occupied, bytesOf("new"));
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    // The listing doesn't descend, so "inside" isn't expected here; a second name would be a
    // leftover temporary.
    EXPECT_EQ(entriesOf(folder), std::vector<std::filesystem::path>{"occupied"});
}

TEST_F(AtomicWriteTest, AReaderNeverSeesAPartialOrMissingFile) {
    NSAutoreleasePool pool;
    prepareFolderFor(kSettings);
    const NSString* path = NSString::stringWithUTF8String(kSettings);
    Ref<NSMutableDictionary> small = labelled("small", 0);
    Ref<NSMutableDictionary> large = labelled("large", 400);
    // The file has to exist before the fork, or the first reads could find nothing there simply
    // because the writer hadn't started.
    ASSERT_TRUE(small->writeToFile(path, YES));

    // The writer finishes its current write when told to stop, so it leaves no temporary behind.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    // The flag is built inside the shared mapping. An ordinary variable would be copied by fork(),
    // and the child would never see the parent's store.
    auto* stop = new (shared) std::atomic<bool>(false);
    // Taken before the fork so that the child can compare it with getppid(), which changes once
    // the parent has died.
    const pid_t parent = ::getpid();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child leaves only through _exit(), so it never returns into the test framework, where it
    // would run the fixture's teardown on the root the parent is still using.
    if (writer == 0) {
        // Bounded even if the parent dies before stopping it.
        for (int i = 0; i < 1'000'000 && !stop->load() && ::getppid() == parent; ++i) {
            // Releases the round's temporary objects; without it they would pile up over as many
            // as a million writes.
            NSAutoreleasePool round;
            // Even rounds write the small dictionary and odd ones the large, so neighbouring
            // versions differ greatly in length. A failed write ends the child with code 1, which
            // the parent checks after waiting.
            if (!(i % 2 ? large : small)->writeToFile(path, YES)) ::_exit(1);
        }
        ::_exit(0);
    }

    int badReads = 0;
    std::string firstBad;
    for (int i = 0; i < 2000; ++i) {
        NSAutoreleasePool round;
        const NSDictionary* read = NSDictionary::dictionaryWithContentsOfFile(path);
        const auto* kind = read ? dynamic_cast<const NSString*>(read->valueForKey("kind"_ns)) : nullptr;
        // Label and count must agree: "small" with 2 keys or "large" with 402. A missing,
        // unreadable or mixed file fits neither.
        const bool whole = kind && ((kind->string() == "small" && read->count() == 2u) ||
                                    (kind->string() == "large" && read->count() == 402u));
        // The increment sits in the condition so that every bad read is counted while only the
        // first is described.
        if (!whole && badReads++ == 0)
            firstBad = read ? "read " + std::to_string(i) + " had " + std::to_string(read->count()) + " keys"
                            : "read " + std::to_string(i) + " loaded nothing";
    }
    // Must come before waitpid(), which would otherwise block until the writer had run through its
    // whole loop. The mapping is released only after the child has ended.
    stop->store(true);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::munmap(shared, sizeof(std::atomic<bool>));

    EXPECT_EQ(badReads, 0) << firstBad;
    // A child killed by a signal fails the WIFEXITED part, and one whose write failed gives exit
    // code 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    EXPECT_EQ(entriesOf(kt8::hostPathFor(kFolder)).size(), 1u);
}

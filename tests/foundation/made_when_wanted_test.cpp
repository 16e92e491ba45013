// Data made only when it is wanted: written to a file a piece at a time as it is made, with the
// same all-or-nothing replacement as data held whole, or made whole when its bytes are asked for.
#include <string>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "tests/support/ResultAssertions.h"
#include "tests/support/PlatformTest.h"

namespace {

// The one path that each write in these tests goes to, so a later write, good or failed, always
// meets the file an earlier one left.
constexpr const char* kFile = "/var/mobile/Library/Preferences/made.bin";

using MadeWhenWantedTest = platform_test::DeviceRootTest;

// Hands over "piece 0 piece 1 ..." in `pieces` pieces, failing instead of the last when asked.
kt8::ByteMaker pieces(int count, bool failAtTheEnd, int* made = nullptr) {
    // The arguments are captured by value because the maker runs after this call has returned.
    // `made` is captured as a pointer, so its counter must outlive the maker; it goes up as a run
    // starts, so a failed run counts too.
    return [=](const kt8::ByteSink& sink) {
        if (made) ++*made;
        for (int i = 0; i < count; ++i) {
            // With a count of 9, pieces 0 to 7 have already reached the sink when this gives up,
            // so the failure comes in the middle of the data.
            if (failAtTheEnd && i == count - 1) return false;
            const std::string piece = "piece " + std::to_string(i) + " ";
            // The sink is given a view of `piece`, which is gone after this turn of the loop. A
            // sink that refuses ends the making at once.
            if (!sink({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()})) return false;
        }
        return true;
    };
}

std::string expectedPieces(int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += "piece " + std::to_string(i) + " ";
    return all;
}

TEST_F(MadeWhenWantedTest, AWriteTakesThePiecesInOrderAndAFailedMakerLeavesTheOldFile) {
    const auto file = prepareFolderFor(kFile);
    ASSERT_TRUE(kt8::test::succeeded(kt8::atomicWriteDeviceFile(kFile, pieces(5, false), "never said")));
    EXPECT_EQ(platform_test::readFile(file), expectedPieces(5));

    const auto failed = kt8::atomicWriteDeviceFile(kFile, pieces(9, true), "it could not be made");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "it could not be made");
    // The failed maker's first five pieces equal the old file's, so only comparing the whole text
    // shows that nothing was added to it.
    EXPECT_EQ(platform_test::readFile(file), expectedPieces(5));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "no temporary is left";
}

TEST_F(MadeWhenWantedTest, DataIsMadeOnceWhenItsBytesAreWantedAndWrittenAsItIsMadeOtherwise) {
    const auto file = prepareFolderFor(kFile);
    int made = 0;
    NSAutoreleasePool pool;
    NSData* written = NSData::dataMadeWhenWanted(pieces(3, false, &made), "never said");
    std::string error;
    ASSERT_TRUE(written->writeToFile(NSString::stringWithUTF8String(kFile), &error)) << error;
    EXPECT_EQ(platform_test::readFile(file), expectedPieces(3));

    const NSData* asked = NSData::dataMadeWhenWanted(pieces(4, false, &made), "never said");
    // The bytes are asked for twice here and the length once more below, yet the shared counter
    // goes from 1 to only 2.
    EXPECT_EQ(std::string(asked->bytes().begin(), asked->bytes().end()), expectedPieces(4));
    EXPECT_EQ(asked->length(), expectedPieces(4).size());
    EXPECT_EQ(made, 2) << "asked for twice, made once";

    const NSData* failing = NSData::dataMadeWhenWanted(pieces(4, true), "it could not be encoded");
    // Bytes have no way to carry a reason, so a failed making shows as empty data; the write below
    // does report it.
    EXPECT_TRUE(failing->bytes().empty());
    EXPECT_FALSE(NSData::dataMadeWhenWanted(pieces(4, true), "it could not be encoded")
                     ->writeToFile(NSString::stringWithUTF8String(kFile), &error));
    EXPECT_EQ(error, "it could not be encoded");
    EXPECT_EQ(platform_test::readFile(file), expectedPieces(3));
}

}  // namespace

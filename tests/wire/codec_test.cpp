// Every message goes over as it was sent, in both directions, and a packet that is not a message
// is refused with a reason that says what is wrong with it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/wire/Codec.h"
#include "tests/support/ResultAssertions.h"

namespace {

using namespace kt8::wire;
using kt8::test::succeeded;
using namespace std::string_literals;

// A packet written by hand, field by field, as the other side might send it.
class Packet {
public:
    // Each writer ends in this one and answers the packet itself, so fields chain in the order
    // they go on the wire. Nothing is checked here, which lets a test write kinds, counts and
    // lengths that no encoder would.
    Packet& byte(std::uint8_t value) {
        bytes_.push_back(std::byte{value});
        return *this;
    }
    // Least significant byte first, whatever the machine's own order: 0xFFFFFFFE goes as FE FF FF
    // FF, and 9 as 09 00 00 00.
    Packet& u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    // The bits of the double go unchanged, lowest byte first, so the sign of a zero, a NaN or an
    // infinity survives. 1.5 has the bits 0x3FF8000000000000 and goes as six zero bytes, then F8
    // and 3F.
    Packet& real(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // Writes the characters alone, with no length before them and no NUL after. The caller writes
    // the length with u32 first, and may write one that does not match.
    Packet& chars(const std::string& text) {
        for (char c : text) byte(static_cast<std::uint8_t>(c));
        return *this;
    }
    // Refers to the packet's own storage. On a chain begun with a temporary Packet() it is valid
    // only to the end of the full expression, so compare or copy it there.
    const std::vector<std::byte>& bytes() const { return bytes_; }

private:
    std::vector<std::byte> bytes_;
};

// Exactly as long as a text may be, so it must be accepted; one byte more is refused in a test
// below. It stands above the sample lists because they copy it while they are being initialised.
const std::string kLongest(kMaxText, 'x');

// At least one sample of every message the app can receive, with the ends of the ranges among
// them: a negative finger, a negative zero, the smallest denormal, empty and longest texts. The
// text with a NUL in it needs its s suffix, since a plain literal would be cut at the NUL on
// becoming a string. A new kind of message needs a sample here, or the count of kinds fails.
const std::vector<ToApp> kToApp = {
    toApp::Hello{kVersion},
    toApp::Hello{0xFFFFFFFF},
    toApp::Touch{0, TouchPhase::Began, 160.5, 284},
    toApp::Touch{-7, TouchPhase::Moved, -0.0, std::numeric_limits<double>::denorm_min()},
    toApp::Touch{1, TouchPhase::Ended, -1e300, 1e300},
    toApp::Touch{0x7FFFFFFF, TouchPhase::Cancelled, 0, 0},
    toApp::Scroll{10, 20, -3.25, 40},
    toApp::Turn{Orientation::Portrait},
    toApp::Turn{Orientation::LandscapeRight},
    toApp::Background{},
    toApp::Foreground{},
    toApp::FrameShown{0xFFFFFFFF},
    toApp::Command{1, ""},
    toApp::Command{2, "tap \"Save\"\n\0 and a NUL, é, ☃"s},
    toApp::Command{3, kLongest},
    toApp::Ping{42},
    toApp::TypeText{"héllo ☃\n"},
    toApp::TypeText{""},
    toApp::PressKey{Key::Delete},
    toApp::PressKey{Key::Return},
    toApp::PressKey{Key::Left},
    toApp::PressKey{Key::Right},
    toApp::PressKey{Key::Up},
    toApp::PressKey{Key::Down},
};

// The rectangles here touch the frame's edges without passing them: 639 + 1 is the width 640, 1135
// + 1 the height 1136, and 0xFFFFFFFE + 1 just reaches 0xFFFFFFFF without wrapping. One frame
// names as many rectangles as are allowed. The odd sizes and strides, such as a width of 0 with a
// stride of 3, must pass too, as the codec is expected to judge the rectangles but not the stride.
const std::vector<ToDevice> kToDevice = {
    toDevice::Hello{kVersion},
    toDevice::FrameBuffer{640, 1136},
    toDevice::Frame{7, 0, 640, 1136, 2560, {{0, 0, 640, 1136}}},
    toDevice::Frame{8, 1, 640, 1136, 2560, {{10, 1100, 60, 36}, {639, 0, 1, 1}, {0, 1135, 640, 1}}},
    toDevice::Frame{0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 3, {}},
    toDevice::Frame{1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, {{0xFFFFFFFE, 0xFFFFFFFE, 1, 1}}},
    toDevice::Frame{2, 0, 16, 16, 64, std::vector<PixelArea>(kMaxDamageRects, PixelArea{15, 15, 1, 1})},
    toDevice::CommandDone{1, true, ""},
    toDevice::CommandDone{2, false, "no element titled \"Save\""},
    toDevice::CommandDone{3, false, kLongest},
    toDevice::Pong{9},
};

// Encodes each sample, decodes the packet as the same direction's type, and encodes the result
// again. A failed ASSERT leaves this function at once, so the remaining samples and the count of
// kinds are then not checked.
template <typename Message>
void expectEachComesBackAsSent(const std::vector<Message>& samples) {
    // Holds the variant index of each sample, so several samples of one message count once.
    std::set<std::size_t> kinds;
    for (const Message& sent : samples) {
        SCOPED_TRACE(nameOf(sent));
        kinds.insert(sent.index());
        std::vector<std::byte> packet;
        ASSERT_TRUE(succeeded(encode(sent, packet)));
        const auto received = decode<Message>(packet);
        ASSERT_TRUE(succeeded(received));
        EXPECT_TRUE(*received == sent);
        // Bit for bit, down to the sign of a zero.
        std::vector<std::byte> again;
        // Comparing doubles takes -0.0 and 0.0 as equal, so the check above would miss a sign lost
        // in decoding; the second packet would differ. A sign lost in encoding would be lost in
        // both packets, and only the byte layout test, which sends a -0.0, would show it.
        ASSERT_TRUE(succeeded(encode(*received, again)));
        EXPECT_EQ(again, packet);
    }
    // The variant's size is the number of messages in that direction, so a message added to it
    // without a sample fails here.
    EXPECT_EQ(kinds.size(), std::variant_size_v<Message>) << "a message is missing from the samples";
}

TEST(WireCodec, EveryMessageToTheAppComesBackAsSent) { expectEachComesBackAsSent(kToApp); }

TEST(WireCodec, EveryMessageToTheDeviceComesBackAsSent) { expectEachComesBackAsSent(kToDevice); }

// The layout itself, so that a change to it is a decision (and a new version), not an accident.
TEST(WireCodec, PacketsAreLaidOutByteForByte) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda answers a
    // packet. After a failed encoding the comparison still runs on whatever the packet holds.
    const auto encoded = [](const auto& message) {
        std::vector<std::byte> packet;
        EXPECT_TRUE(succeeded(encode(message, packet)));
        return packet;
    };
    // The first byte is the message's kind. Hello is kind 0 in both directions, so the bytes alone
    // do not tell which side sent it; the type given to decode decides.
    EXPECT_EQ(encoded(ToApp(toApp::Hello{kVersion})), Packet().byte(0).u32(kVersion).bytes());
    EXPECT_EQ(encoded(ToDevice(toDevice::Hello{kVersion})), Packet().byte(0).u32(kVersion).bytes());
    // A negative finger goes as its two's complement, -2 as 0xFFFFFFFE, and the phase as one byte.
    // With the kind and two doubles that makes 1 + 4 + 1 + 16 = 22 bytes.
    EXPECT_EQ(encoded(ToApp(toApp::Touch{-2, TouchPhase::Ended, 1.5, -0.0})),
              Packet().byte(1).u32(0xFFFFFFFE).byte(2).real(1.5).real(-0.0).bytes());
    // Yes or no takes one byte, and a text is its length in four bytes followed by its characters:
    // 1 + 4 + 1 + 4 + 2 = 12 bytes here.
    EXPECT_EQ(encoded(ToDevice(toDevice::CommandDone{5, false, "no"})),
              Packet().byte(103).u32(5).byte(0).u32(2).chars("no").bytes());
    // The number of rectangles is a single byte, unlike the four-byte length of a text, and each
    // rectangle is four u32 values: x, y, width, height. Two of them make 19 + 32 = 51 bytes.
    EXPECT_EQ(encoded(ToDevice(toDevice::Frame{3, 1, 40, 30, 160, {{1, 2, 3, 4}, {5, 6, 7, 8}}})), Packet()
                                                                                                       .byte(102)
                                                                                                       .u32(3)
                                                                                                       .byte(1)
                                                                                                       .u32(40)
                                                                                                       .u32(30)
                                                                                                       .u32(160)
                                                                                                       .byte(2)
                                                                                                       .u32(1)
                                                                                                       .u32(2)
                                                                                                       .u32(3)
                                                                                                       .u32(4)
                                                                                                       .u32(5)
                                                                                                       .u32(6)
                                                                                                       .u32(7)
                                                                                                       .u32(8)
                                                                                                       .bytes());
}

// A frame that names what cannot be in it is refused before it goes, as the device refuses it.
TEST(WireCodec, AFrameThatLiesAboutItsDamageIsNotSent) {
    struct Case {
        const char* what;
        toDevice::Frame frame;
        std::string reason;
    };
    // Apart from its one fault each frame is good, so the reason can only come from that fault.
    // Past the right edge, 5 + 6 = 11 exceeds 10, and the good rectangle before it shows that
    // checking goes on after the first. In the wrapping case 0xFFFFFFFF + 2 is 1 in 32 bits, which
    // would look inside a width of 10. The empty one lies within the frame and is refused for
    // having no width.
    const Case cases[] = {
        {"a third surface", {1, 2, 10, 10, 40, {}}, "no surface is numbered 2"},
        {"one rectangle too many",
         {1, 0, 10, 10, 40, std::vector<PixelArea>(kMaxDamageRects + 1, {0, 0, 1, 1})},
         "17 damaged rectangles, more than the 16 a frame may name"},
        {"past the right edge",
         {1, 0, 10, 10, 40, {{0, 0, 1, 1}, {5, 0, 6, 1}}},
         "a damaged rectangle of 6 by 1 at 5, 0 outside the 10 by 10 frame"},
        {"below the bottom",
         {1, 0, 10, 10, 40, {{0, 10, 1, 1}}},
         "a damaged rectangle of 1 by 1 at 0, 10 outside the 10 by 10 frame"},
        {"wrapping round",
         {1, 0, 10, 10, 40, {{0xFFFFFFFF, 0, 2, 1}}},
         "a damaged rectangle of 2 by 1 at 4294967295, 0 outside the 10 by 10 frame"},
        {"empty",
         {1, 0, 10, 10, 40, {{3, 3, 0, 2}}},
         "a damaged rectangle of 0 by 2 at 3, 3 outside the 10 by 10 frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::byte> packet;
        const auto sent = encode(c.frame, packet);
        ASSERT_FALSE(sent);
        // The sender puts its own words before the reason; the decoder gives the same reason after
        // "Frame: ", as the malformed packets below expect.
        EXPECT_EQ(sent.error(), "the Frame is refused: " + c.reason);
        // The packet is new for each case, so a byte in it could only have been left by the
        // refused encoding.
        EXPECT_TRUE(packet.empty());
    }
}

TEST(WireCodec, TextLongerThanAMessageCarriesIsRefusedWithItsLengthAndTheLimit) {
    // One byte over the limit, the shortest text that must be refused.
    const std::string tooLong(kMaxText + 1, 'x');
    const std::string limit = " bytes long, longer than the " + std::to_string(kMaxText) + " bytes a message may carry";
    std::vector<std::byte> packet;
    auto command = encode(toApp::Command{1, tooLong}, packet);
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error(), "the Command's text is " + std::to_string(kMaxText + 1) + limit);
    // The reason must give the text's real length, not just the first length past the limit: twice
    // 65537 is 131074, which is 2 * kMaxText + 2.
    auto typed = encode(toApp::TypeText{tooLong + tooLong}, packet);
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error(), "the TypeText's text is " + std::to_string(2 * kMaxText + 2) + limit);
    auto done = encode(toDevice::CommandDone{1, false, tooLong}, packet);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "the CommandDone's text is " + std::to_string(kMaxText + 1) + limit);
}

// One packet to be refused, and the whole text of the reason expected for it.
struct Malformed {
    const char* what;
    bool toApp;  // decoded as the app decodes, or else as the device does
    Packet packet;
    std::string reason;
};

TEST(WireCodec, APacketThatIsNoMessageIsRefusedWithItsReason) {
    // Neither value can come from arithmetic on good input here, but a peer can write their bits,
    // and Packet's real carries them as they are.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Each packet is good up to its fault, so the expected reasons also fix the order of the
    // checks. A text length of 4294967295 is held against the limit before the bytes left are
    // counted, and 17 rectangles are refused although none follow. After a Frame's three last zero
    // bytes only 2 are too many, as the first is its rectangle count. In the wrapping case
    // 0xFFFFFFFF + 2 is 1, which would pass for inside a height of 3.
    const Malformed cases[] = {
        {"nothing at all", true, Packet(), "an empty packet"},
        {"an unknown kind", true, Packet().byte(200), "no message is of kind 200"},
        {"a message for the app sent to the device", false, Packet().byte(8).u32(9), "no message is of kind 8"},
        {"a message for the device sent to the app", true, Packet().byte(104).u32(9), "no message is of kind 104"},
        {"a Hello cut short", true, Packet().byte(0).byte(1).byte(0), "Hello: the packet ends in the middle of it"},
        {"a Touch without its point", true, Packet().byte(1).u32(0).byte(0).real(1),
         "Touch: the packet ends in the middle of it"},
        {"a Scroll a byte short", true, Packet().byte(2).real(1).real(2).real(3).u32(0).byte(0).byte(0).byte(0),
         "Scroll: the packet ends in the middle of it"},
        {"a touch phase that is none", true, Packet().byte(1).u32(0).byte(4).real(1).real(2),
         "Touch: no touch phase is numbered 4"},
        {"an orientation that is none", true, Packet().byte(3).byte(2), "Turn: no orientation is numbered 2"},
        {"a key that is none", true, Packet().byte(10).byte(255), "PressKey: no key is numbered 255"},
        {"the key past the last arrow", true, Packet().byte(10).byte(6), "PressKey: no key is numbered 6"},
        {"yes or no that is neither", false, Packet().byte(103).u32(1).byte(2).u32(0),
         "CommandDone: 2 where yes (1) or no (0) belongs"},
        {"a point that is not a number", true, Packet().byte(1).u32(0).byte(0).real(nan).real(0),
         "Touch: a number that is not finite"},
        {"a scroll without end", true, Packet().byte(2).real(0).real(0).real(0).real(-infinity),
         "Scroll: a number that is not finite"},
        {"text longer than the packet", true, Packet().byte(7).u32(1).u32(10).chars("abc"),
         "Command: a text of 10 bytes where the packet has 3 bytes left"},
        {"text of one byte more than is left", false, Packet().byte(103).u32(1).byte(0).u32(1),
         "CommandDone: a text of 1 byte where the packet has 0 bytes left"},
        {"text longer than any message carries", true, Packet().byte(9).u32(0xFFFFFFFF).chars("abc"),
         "TypeText: a text of 4294967295 bytes, longer than the 65536 a message may carry"},
        {"a byte after a Ping", true, Packet().byte(8).u32(1).byte(0), "Ping: 1 byte after its end"},
        {"bytes after a Background", true, Packet().byte(4).u32(0), "Background: 4 bytes after its end"},
        {"bytes after a Frame", false, Packet().byte(102).u32(1).byte(0).u32(2).u32(3).u32(4).byte(0).byte(0).byte(0),
         "Frame: 2 bytes after its end"},
        {"a Frame on a third surface", false, Packet().byte(102).u32(1).byte(2).u32(2).u32(3).u32(8).byte(0),
         "Frame: no surface is numbered 2"},
        {"a Frame naming more rectangles than it may", false,
         Packet().byte(102).u32(1).byte(0).u32(2).u32(3).u32(8).byte(17),
         "Frame: 17 damaged rectangles, more than the 16 a frame may name"},
        {"a Frame naming more rectangles than it holds", false,
         Packet().byte(102).u32(1).byte(0).u32(2).u32(3).u32(8).byte(2).u32(0).u32(0).u32(1).u32(1),
         "Frame: the packet ends in the middle of it"},
        {"a Frame damaged outside itself", false,
         Packet().byte(102).u32(1).byte(0).u32(2).u32(3).u32(8).byte(1).u32(1).u32(0).u32(2).u32(1),
         "Frame: a damaged rectangle of 2 by 1 at 1, 0 outside the 2 by 3 frame"},
        {"a Frame damaged where the sum wraps round", false,
         Packet().byte(102).u32(1).byte(0).u32(2).u32(3).u32(8).byte(1).u32(0).u32(0xFFFFFFFF).u32(1).u32(2),
         "Frame: a damaged rectangle of 1 by 2 at 0, 4294967295 outside the 2 by 3 frame"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        // The direction is a template argument, fixed when compiling, so the flag has to choose
        // between two calls. A kind is known only in its own direction: 8 is a Ping to the app and
        // no message at all to the device.
        if (c.toApp) {
            const auto decoded = decode<ToApp>(c.packet.bytes());
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error(), c.reason);
        } else {
            const auto decoded = decode<ToDevice>(c.packet.bytes());
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error(), c.reason);
        }
    }
}

}  // namespace

// JPEG decoding and the EXIF orientation: every value reaches the picture as its code, and
// damaged or oversized data gives nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/graphics/image_decode.h"
#include "platform/graphics/png_codec.h"
#include "platform/uikit/UIImage.h"
#include "tests/cg/picture_fixtures.h"

using namespace pictures_test;

namespace {

// Left half red, right half blue: shows both the channel order and which side is up.
Bitmap redLeftBlueRight() {
    return makeBitmap(16, 8, [](int x, int) { return x < 8 ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255}; });
}

// The bytes are taken by value and moved on, so a test can pass a fresh vector or keep its own
// copy.
UIImage* imageFromBytes(std::vector<std::uint8_t> bytes) {
    return UIImage::imageWithData(NSData::dataWithBytes(std::move(bytes)));
}

// The pool lives for one test and holds the autoreleased images and data made in it.
class JPEGDecode : public ::testing::Test {
    NSAutoreleasePool pool;
};

TEST_F(JPEGDecode, StoredPixelsComeBackAsWrittenInTheWorkingFormat) {
    UIImage* image = imageFromBytes(encodeJPEG(redLeftBlueRight()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
    ASSERT_EQ(image->CGImage()->width(), 16);
    ASSERT_EQ(image->CGImage()->height(), 8);
    // The samples lie well inside each half, away from the colour edge at x = 8. JPEG is lossy, so
    // the colours are checked against bounds while the alpha, which JPEG does not store, must be
    // exactly 255.
    const RGBA8 left = image->CGImage()->pixels()->pixel(2, 3), right = image->CGImage()->pixels()->pixel(13, 3);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r, 15);
    EXPECT_EQ(left.a, 255);
}

TEST_F(JPEGDecode, EveryEXIFOrientationBecomesItsCode) {
    const auto jpeg = encodeJPEG(redLeftBlueRight());
    for (ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
        // The 16 x 8 picture is not square, so a quarter turn shows in the reported size: values 5
        // to 8 give 8 x 16.
        for (int value = 1; value <= 8; ++value) {
            SCOPED_TRACE(testing::Message() << "EXIF " << value << (order == ByteOrder::Intel ? " II" : " MM"));
            UIImage* image = imageFromBytes(withEXIFOrientation(jpeg, value, order));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->imageOrientation(), orientationCodeForEXIF(value));
            // The stored bitmap is as written; the reported size turns with the code.
            EXPECT_EQ(image->CGImage()->width(), 16);
            const bool turned = value >= 5;
            EXPECT_EQ(image->size().width, turned ? 8 : 16);
            EXPECT_EQ(image->size().height, turned ? 16 : 8);
        }
    }
}

TEST_F(JPEGDecode, UnusableOrientationTagsReadAsUp) {
    const auto jpeg = encodeJPEG(redLeftBlueRight());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The two wrong-type cases carry 6, a usable value, so it is the field type alone that must
    // make the tag ignored. In all four cases the picture itself still has to decode.
    const Case cases[] = {
        {"value 0", withEXIFOrientation(jpeg, 0)},
        {"value 9", withEXIFOrientation(jpeg, 9)},
        {"type LONG", withEXIFOrientation(jpeg, 6, ByteOrder::Intel, 4)},
        {"type ASCII", withEXIFOrientation(jpeg, 6, ByteOrder::Intel, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIImage* image = imageFromBytes(c.bytes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
    }
}

TEST_F(JPEGDecode, DamagedTruncatedOrOversizedDataGivesNothing) {
    const auto jpeg = withEXIFOrientation(encodeJPEG(redLeftBlueRight()), 6);
    // The frame header (SOF0) holds the height and width, big-endian, 3 and 5 bytes after
    // its length.
    const auto withSize = [&](unsigned width, unsigned height) {
        // Works on a copy, so each case starts from the same undamaged JPEG.
        auto bytes = jpeg;
        for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                // Counted from the marker, bytes 2 and 3 are the segment length and byte 4 the
                // sample precision, so the height starts at 5 and the width at 7. A width of 40000
                // is 0x9C40 and is written as 0x9C, 0x40.
                bytes[i + 5] = std::uint8_t(height >> 8);
                bytes[i + 6] = std::uint8_t(height);
                bytes[i + 7] = std::uint8_t(width >> 8);
                bytes[i + 8] = std::uint8_t(width);
                return bytes;
            }
        }
        // Without this failure an unpatched JPEG would be returned, and the size cases would be
        // testing ordinary data.
        ADD_FAILURE() << "no SOF0 in the test JPEG";
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The first 60 bytes are the start marker (2), the EXIF segment (36) and 22 bytes of the
    // encoder's own headers, so that cut falls before any picture data. In the 30000 x 30000 case
    // each side is shorter than the 40000 refused above it, but the product is 900 million pixels.
    const Case cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8, 0xFF}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated in the scan", std::vector<std::uint8_t>(jpeg.begin(), jpeg.end() - 40)},
        {"truncated in the headers", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 60)},
        {"side beyond the limit", withSize(40000, 8)},
        {"too many pixels", withSize(30000, 30000)},
        {"zero width", withSize(0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(imageFromBytes(c.bytes), nullptr);
    }
    EXPECT_EQ(UIImage::imageWithData(nullptr), nullptr);
}

TEST_F(JPEGDecode, FilesAreToldApartByContentNotName) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kt8-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned for decoding.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder / name;
    };
    // Each name contradicts the content: JPEG bytes in a .png, PNG bytes in a .jpg, and a GIF
    // signature in a .jpeg, which must give nothing.
    const auto jpeg = write("photo.png", withEXIFOrientation(encodeJPEG(redLeftBlueRight()), 8));
    const auto png = write("photo.jpg", kt8::gfx::encodePNG(redLeftBlueRight()));
    const auto other = write("photo.jpeg", {'G', 'I', 'F', '8', '9', 'a'});

    const auto fromJPEG = kt8::gfx::decodeImageFile(jpeg);
    ASSERT_TRUE(fromJPEG);
    EXPECT_EQ(fromJPEG->exifOrientation, 8);
    const auto fromPNG = kt8::gfx::decodeImageFile(png);
    ASSERT_TRUE(fromPNG);
    // PNG is lossless, so the whole bitmap can be compared exactly; for the JPEG the orientation
    // value shows which decoder ran.
    EXPECT_EQ(fromPNG->bitmap, redLeftBlueRight());
    EXPECT_FALSE(kt8::gfx::decodeImageFile(other));
    EXPECT_FALSE(kt8::gfx::decodeImageFile(folder / "missing"));
    std::filesystem::remove_all(folder);
}

}  // namespace

// Any bytes as a PNG file read straight into a smaller size, as a picture shown far smaller than
// it is stored is. What comes out has the size asked for and, when the full decoder reads the
// same bytes, is what area averaging its pixels gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/graphics/area_reduction.h"
#include "platform/graphics/png_codec.h"
#include "platform/graphics/png_reduce.h"

namespace {

// Above this, decoding in full to check costs more than it finds.
constexpr std::int64_t kMostPixelsToCheck = 1 << 20;

int differenceOf(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kt8::gfx;
    const auto header = readPNGSize({data, size});
    if (!header || !Bitmap::sizeIsAllowed(header->width, header->height)) return 0;
    const int width = std::max<int>(1, int(header->width) / 3), height = std::max<int>(1, int(header->height) / 2);
    const int fd = ::memfd_create("png", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    const PNGReduced reduced = decodePNGReduced(fd, width, height);
    ::close(fd);
    if (reduced.outcome != PNGReduceOutcome::Done) return 0;
    if (!reduced.bitmap || reduced.bitmap->width() != width || reduced.bitmap->height() != height) std::abort();
    if (std::int64_t{header->width} * header->height > kMostPixelsToCheck) return 0;
    const auto whole = decodePNG({data, size});
    if (!whole) return 0;
    const auto expected = reduceByAreaAveraging(*whole, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (differenceOf(reduced.bitmap->argbRow(y)[x], expected->argbRow(y)[x]) > 1) std::abort();
    return 0;
}

/*
 * Packs the builds of a library into one container and takes such a container apart again. Both
 * directions share the size constants and keep every number little-endian. Reading works from the
 * outside in: magic, header length, version, count, then each entry on its own, then the entries
 * against one another; each step relies on the bounds that the earlier ones proved. Writing checks
 * its builds before it emits anything, then lays down header, table and contents in that order.
 */
#include "platform/foundation/UniversalLibrary.h"

#include <algorithm>
#include <array>
#include <string>

namespace kt8 {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'K', 'T', '8', 'U', 'N', 'I', 'V', '\0'};
constexpr std::uint32_t kVersion = 1;
// 8 + 4 + 4 = 16 bytes of header; with 20 bytes an entry, a table of two ends at byte 56.
constexpr std::size_t kHeaderSize = kMagic.size() + 4 + 4;
constexpr std::size_t kEntrySize = 4 + 8 + 8;

bool isKnownDataModel(std::uint64_t model) { return model == 32 || model == 64; }

// Callers have checked that the bytes lie inside `file`.
std::uint64_t littleEndian(std::span<const std::uint8_t> file, std::size_t offset, std::size_t width) {
    // Goes from the highest byte down, so the bytes 01 02 00 00 give 0x0201, or 513. The test
    // comes before the decrement, which lets an unsigned index reach 0 and still stop.
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | file[offset + i];
    return value;
}

void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string buildName(std::size_t index) { return "build " + std::to_string(index + 1); }

// An entry of the table as it stands in the file, judged alone.
Result<UniversalBuild> readEntry(std::span<const std::uint8_t> file, std::size_t index, std::size_t tableEnd) {
    // The caller must have shown that the whole table lies inside the file, as the three reads
    // below check nothing.
    const std::size_t at = kHeaderSize + index * kEntrySize;
    const std::uint64_t model = littleEndian(file, at, 4);
    const std::uint64_t offset = littleEndian(file, at + 4, 8);
    const std::uint64_t size = littleEndian(file, at + 12, 8);
    if (!isKnownDataModel(model))
        return Error(buildName(index) + " is for an unknown data model (" + std::to_string(model) + ")");
    if (size == 0) return Error(buildName(index) + " is empty");
    if (offset < tableEnd) return Error(buildName(index) + " starts before the end of the table");
    // Compared without adding, so that no offset and size can wrap round into the file.
    if (offset > file.size() || size > file.size() - offset)
        return Error(buildName(index) + " runs past the end of the file");
    // Both numbers are at most file.size() by now, so they fit a size_t even where that has only
    // 32 bits.
    return UniversalBuild{static_cast<int>(model), file.subspan(offset, size)};
}

}  // namespace

bool isUniversalLibrary(std::span<const std::uint8_t> file) {
    return file.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), file.begin());
}

Result<std::vector<UniversalBuild>> readUniversalLibrary(std::span<const std::uint8_t> file) {
    if (!isUniversalLibrary(file)) return Error("it does not begin as a universal library does");
    // The magic proves only the first 8 bytes; the version and count read next need all 16.
    if (file.size() < kHeaderSize) return Error("its header is cut short");
    const std::uint64_t version = littleEndian(file, kMagic.size(), 4);
    if (version != kVersion)
        return Error("it is of version " + std::to_string(version) + " and only version 1 is known");
    const std::uint64_t count = littleEndian(file, kMagic.size() + 4, 4);
    if (count == 0) return Error("it holds no build");
    // Divides instead of multiplying, since a huge count times 20 could overflow a 32-bit size_t.
    // A file of 60 bytes has room for (60 - 16) / 20 = 2 entries, so a count of 3 is refused.
    if (count > (file.size() - kHeaderSize) / kEntrySize)
        return Error("its table of " + std::to_string(count) + " builds does not fit in the file");
    const std::size_t tableEnd = kHeaderSize + count * kEntrySize;

    // Each model at most once and two models known: a longer table fails by its third entry.
    std::vector<UniversalBuild> builds;
    for (std::size_t i = 0; i < count; ++i) {
        auto build = readEntry(file, i, tableEnd);
        if (!build) return Error(build.error());
        for (std::size_t earlier = 0; earlier < builds.size(); ++earlier)
            if (builds[earlier].dataModel == build->dataModel)
                return Error(buildName(earlier) + " and " + buildName(i) + " are both for the " +
                             std::to_string(build->dataModel) + "-bit data model");
        builds.push_back(*build);
    }

    // Positions are sorted rather than the builds themselves, so the result keeps the order of the
    // table and the messages can still give table numbers.
    std::vector<std::size_t> byOffset(builds.size());
    for (std::size_t i = 0; i < byOffset.size(); ++i) byOffset[i] = i;
    std::ranges::sort(byOffset, {}, [&](std::size_t i) { return builds[i].bytes.data(); });
    // Comparing neighbours is enough: once sorted by start, if two builds overlap anywhere, some
    // adjacent pair does too. A build may begin exactly where the one before it ends.
    for (std::size_t k = 1; k < byOffset.size(); ++k) {
        const UniversalBuild& before = builds[byOffset[k - 1]];
        if (before.bytes.data() + before.bytes.size() > builds[byOffset[k]].bytes.data()) {
            const auto [first, second] = std::minmax(byOffset[k - 1], byOffset[k]);
            return Error(buildName(first) + " and " + buildName(second) + " overlap");
        }
    }
    return builds;
}

// The result points into the caller's own array, so it lasts no longer than that array does.
const UniversalBuild* buildFor(std::span<const UniversalBuild> builds, int dataModel) {
    const auto found = std::ranges::find(builds, dataModel, &UniversalBuild::dataModel);
    return found == builds.end() ? nullptr : &*found;
}

Result<std::vector<std::uint8_t>> writeUniversalLibrary(std::span<const UniversalBuild> builds) {
    if (builds.empty()) return Error("a universal library needs at least one build");
    for (std::size_t i = 0; i < builds.size(); ++i) {
        const int model = builds[i].dataModel;
        // A negative model becomes a huge unsigned number here and is refused like any other
        // unknown one.
        if (!isKnownDataModel(static_cast<std::uint64_t>(model)))
            return Error("there is no " + std::to_string(model) + "-bit data model");
        if (builds[i].bytes.empty()) return Error("the " + std::to_string(model) + "-bit build is empty");
        // Searches only the builds before this one, so that a build is not taken for its own
        // duplicate.
        if (buildFor(builds.first(i), model))
            return Error("there are two builds for the " + std::to_string(model) + "-bit data model");
    }

    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    appendLittleEndian(out, kVersion, 4);
    appendLittleEndian(out, builds.size(), 4);
    // The first build starts right after the table and each later one where the last ended: builds
    // of 100 and 50 bytes get offsets 56 and 156, in a file of 206 bytes.
    std::uint64_t offset = kHeaderSize + builds.size() * kEntrySize;
    for (const UniversalBuild& build : builds) {
        appendLittleEndian(out, static_cast<std::uint64_t>(build.dataModel), 4);
        appendLittleEndian(out, offset, 8);
        appendLittleEndian(out, build.bytes.size(), 8);
        offset += build.bytes.size();
    }
    // Must follow the same order as the table loop, or the offsets already written would point at
    // the wrong contents.
    for (const UniversalBuild& build : builds) out.insert(out.end(), build.bytes.begin(), build.bytes.end());
    return out;
}

}  // namespace kt8

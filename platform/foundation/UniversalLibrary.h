#pragma once
// A universal library: one file holding a build of a library for each data model, as the device's
// loader folder keeps its hook libraries. The build writes it from the per-model builds; the
// loader opens the build that matches the app.
//
// - Reading never trusts the file. A wrong magic or version, a header or table cut short, a count
//   of builds the file cannot hold, a build for an unknown data model or a second build for one,
//   or a build that is empty, starts before the end of the table, runs past the end of the file
//   (whatever its offset and size add up to) or overlaps another gives an Error naming the fault:
//   never a crash, never part of a table. Nothing is allocated by a number read from the file.
// - The builds read are views into the bytes given, good for as long as those bytes are.
// - Writing refuses what reading would (no build, an unknown or repeated data model, an empty
//   build), so whatever it writes reads back as the same builds in the same order.
// - The file is the same whichever machine or data model writes or reads it: every number is
//   little-endian and of a fixed width.
//
// Layout:
//   header  magic "KT8UNIV\0" (8 bytes), version u32 (1), count u32
//   table   count entries of: data model u32 (32 or 64), offset u64, size u64 (20 bytes each)
//   builds  each at its offset from the start of the file, after the table
#include <cstdint>
#include <span>
#include <vector>

#include "platform/foundation/Result.h"

namespace kt8 {

struct UniversalBuild {
    int dataModel;  // 32 or 64
    std::span<const std::uint8_t> bytes;
};

// Whether `file` begins as a universal library does; the rest may still be damaged.
bool isUniversalLibrary(std::span<const std::uint8_t> file);

// The builds of `file`, in the order of its table.
Result<std::vector<UniversalBuild>> readUniversalLibrary(std::span<const std::uint8_t> file);

// The build for `dataModel` among `builds`, or null.
const UniversalBuild* buildFor(std::span<const UniversalBuild> builds, int dataModel);

// A universal library holding `builds`, laid out one after another in the order given.
Result<std::vector<std::uint8_t>> writeUniversalLibrary(std::span<const UniversalBuild> builds);

}  // namespace kt8

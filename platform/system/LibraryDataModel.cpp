/*
 * Tells which data model a library was linked for and picks the bytes an app should open.
 * `dataModelOfSharedObject` walks the ELF section headers to the dynamic section and looks there
 * for one of the two platform libraries. `buildForApp` applies that answer to a plain file, or to
 * the build it selects from a universal one.
 */
#include "platform/system/LibraryDataModel.h"

#include <elf.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/foundation/UniversalLibrary.h"

namespace kt8 {

namespace {

// A T at `offset` of `file`, when the whole of it lies inside.
template <class T>
std::optional<T> at(std::span<const std::uint8_t> file, std::uint64_t offset) {
    // The first test keeps the subtraction from wrapping; adding `sizeof(T)` to a huge offset
    // could overflow instead.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    // Copied out because an offset taken from the file need not be aligned for `T`.
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

}  // namespace

// The libraries a shared object needs, by name, from its dynamic section and the string table
// that section links to.
std::optional<int> dataModelOfSharedObject(std::span<const std::uint8_t> file) {
    const auto header = at<Elf64_Ehdr>(file, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    // The loop below steps by `sizeof(Elf64_Shdr)`, so a table with another entry size would be
    // misread.
    if (header->e_shentsize != sizeof(Elf64_Shdr)) return std::nullopt;
    for (std::uint16_t i = 0; i < header->e_shnum; ++i) {
        const auto section = at<Elf64_Shdr>(file, header->e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr));
        if (!section) return std::nullopt;
        if (section->sh_type != SHT_DYNAMIC) continue;
        const auto strings =
            at<Elf64_Shdr>(file, header->e_shoff + std::uint64_t(section->sh_link) * sizeof(Elf64_Shdr));
        if (!strings || strings->sh_offset > file.size() || file.size() - strings->sh_offset < strings->sh_size)
            return std::nullopt;
        const std::string_view table(reinterpret_cast<const char*>(file.data()) + strings->sh_offset, strings->sh_size);
        for (std::uint64_t off = 0; off + sizeof(Elf64_Dyn) <= section->sh_size; off += sizeof(Elf64_Dyn)) {
            const auto entry = at<Elf64_Dyn>(file, section->sh_offset + off);
            if (!entry || entry->d_tag == DT_NULL) break;
            if (entry->d_tag != DT_NEEDED || entry->d_un.d_val >= table.size()) continue;
            // A name runs to its NUL, or to the table's end when none follows, so the search never
            // leaves the table.
            const std::string_view rest = table.substr(entry->d_un.d_val);
            const std::string_view name = rest.substr(0, rest.find('\0'));
            if (name == "libkt8platform32.so") return 32;
            if (name == "libkt8platform64.so") return 64;
        }
    }
    return std::nullopt;
}

Result<LibraryBuild> buildForApp(std::span<const std::uint8_t> file, int appModel) {
    const std::string app = std::to_string(appModel) + "-bit";
    if (!isUniversalLibrary(file)) {
        // A file whose model is unknown passes through; only a known mismatch is refused.
        if (const auto model = dataModelOfSharedObject(file); model && *model != appModel)
            return Error("it is built for the " + std::to_string(*model) + "-bit data model and this app is " + app);
        // The result is a view into `file`, whose bytes must outlive it.
        return LibraryBuild{file};
    }
    const auto builds = readUniversalLibrary(file);
    if (!builds) return Error("it is a damaged universal library: " + builds.error());
    const UniversalBuild* build = buildFor(*builds, appModel);
    if (!build) {
        std::string held;
        // Two builds read as "a 32-bit and a 64-bit".
        for (const UniversalBuild& other : *builds)
            held += (held.empty() ? "a " : " and a ") + std::to_string(other.dataModel) + "-bit";
        return Error("it holds only " + held + " build and this app is " + app);
    }
    // The container's label is checked against what the build really links to.
    if (const auto model = dataModelOfSharedObject(build->bytes); model && *model != appModel)
        return Error("it is a damaged universal library: its " + app + " build is linked for the " +
                     std::to_string(*model) + "-bit data model");
    return LibraryBuild{build->bytes};
}

}  // namespace kt8

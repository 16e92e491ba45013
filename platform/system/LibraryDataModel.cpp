#include "platform/system/LibraryDataModel.h"

#include <elf.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/RegularFile.h"

namespace kt8 {

namespace {

// A T at `offset` of `file`, when the whole of it lies inside.
template <class T>
std::optional<T> at(std::span<const char> file, std::uint64_t offset) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

// The libraries a shared object needs, by name, from its dynamic section and the string table
// that section links to.
std::optional<int> modelFromNeededLibraries(std::span<const char> file) {
    const auto header = at<Elf64_Ehdr>(file, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    if (header->e_shentsize != sizeof(Elf64_Shdr)) return std::nullopt;
    for (std::uint16_t i = 0; i < header->e_shnum; ++i) {
        const auto section = at<Elf64_Shdr>(file, header->e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr));
        if (!section) return std::nullopt;
        if (section->sh_type != SHT_DYNAMIC) continue;
        const auto strings =
            at<Elf64_Shdr>(file, header->e_shoff + std::uint64_t(section->sh_link) * sizeof(Elf64_Shdr));
        if (!strings || strings->sh_offset > file.size() || file.size() - strings->sh_offset < strings->sh_size)
            return std::nullopt;
        const std::string_view table(file.data() + strings->sh_offset, strings->sh_size);
        for (std::uint64_t off = 0; off + sizeof(Elf64_Dyn) <= section->sh_size; off += sizeof(Elf64_Dyn)) {
            const auto entry = at<Elf64_Dyn>(file, section->sh_offset + off);
            if (!entry || entry->d_tag == DT_NULL) break;
            if (entry->d_tag != DT_NEEDED || entry->d_un.d_val >= table.size()) continue;
            const std::string_view rest = table.substr(entry->d_un.d_val);
            const std::string_view name = rest.substr(0, rest.find('\0'));
            if (name == "libkt8platform32.so") return 32;
            if (name == "libkt8platform64.so") return 64;
        }
    }
    return std::nullopt;
}

}  // namespace

// Mapped rather than read: a library built with debugging information runs to many megabytes,
// of which the headers and the dynamic section are a few hundred bytes.
std::optional<int> dataModelOfLibrary(const std::filesystem::path& library) {
    const int fd = openRegularFile(library);
    if (fd < 0) return std::nullopt;
    struct stat info;
    std::optional<int> model;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        if (void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); mapped != MAP_FAILED) {
            model = modelFromNeededLibraries(std::span(static_cast<const char*>(mapped), size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return model;
}

}  // namespace kt8

#pragma once
// The temporary file a writer fills before giving it its final name. A writer killed halfway leaves
// its temporary behind, several megabytes for a picture, so temporaries carry a recognisable name,
// ".NAME.kt8tmp.PID.RANDOM", and their writer holds an flock on them until they are renamed or
// removed. The next write in the folder removes those whose writer is gone.
#include <filesystem>
#include <optional>
#include <string>

namespace kt8 {

struct WriterTemporary {
    int fd = -1;  // open for writing, locked, closed on exec; the lock goes with the last close
    std::filesystem::path path;
};

// A fresh temporary for `target`, in its folder, created exclusively with owner-only access.
// Nothing, with errno saying why, when it cannot be made.
std::optional<WriterTemporary> createWriterTemporary(const std::filesystem::path& target);

// Removes the temporaries in `folder` left by writers that are gone: the process their name gives
// no longer exists and nobody holds their lock. The PID alone could have been reused, and a lock
// alone is briefly missing between a temporary's creation and its locking; a live writer's
// temporary never passes both.
void removeOrphanedTemporaries(const std::filesystem::path& folder);

}  // namespace kt8

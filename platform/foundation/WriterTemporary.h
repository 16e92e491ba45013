#pragma once
// The temporary a writer fills before giving it its final name. A writer killed halfway leaves
// its temporary behind, several megabytes for a picture, so temporaries carry a recognisable name,
// ".NAME.kt8tmp.PID.RANDOM", and their writer holds an flock on them until they are renamed or
// removed. The next write in the folder removes those whose writer is gone.
//
// Everything happens inside a folder that the caller has opened (through the device's jail, for a
// device folder): names are single components, created exclusively and never followed, so nothing
// here can reach outside that folder.
#include <filesystem>
#include <optional>
#include <string>

namespace kt8 {

struct WriterTemporary {
    int fd = -1;       // open for writing, locked, closed on exec; the lock goes with the last close
    std::string name;  // in the folder it was made in
};

// What a temporary is for: a file written whole, or a folder built whole (an app's bundle). Each
// kind is cleaned up as its own, so that nothing else of a look-alike name is ever removed.
enum class TemporaryKind { File, Folder };

// A fresh temporary for the entry `target` of the folder open as `folder`, created exclusively with
// owner-only access (a folder: 0700, held open and locked). Nothing, with errno saying why, when it
// cannot be made.
std::optional<WriterTemporary> createWriterTemporary(int folder, const std::string& target,
                                                     TemporaryKind kind = TemporaryKind::File);

// Removes the temporaries of `kind` in the folder open as `folder` left by writers that are gone:
// the process their name gives no longer exists and nobody holds their lock. The PID alone could
// have been reused, and a lock alone is briefly missing between a temporary's creation and its
// locking; a live writer's temporary never passes both.
void removeOrphanedTemporaries(int folder, TemporaryKind kind = TemporaryKind::File);
// The same for a host folder named by its path.
void removeOrphanedTemporaries(const std::filesystem::path& folder);

// Removes the entry `name` of the folder open as `folder`, and everything in it when it is a folder.
// Symbolic links are removed, never followed. False, with errno, when something stays.
bool removeEntry(int folder, const std::string& name);

}  // namespace kt8

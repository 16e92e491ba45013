#include "platform/apps/notes/NoteFile.h"

#include <cstdint>
#include <span>

#include "platform/foundation/DeviceFiles.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/SystemLog.h"

namespace kt8 {

namespace {

// A refusal of a path that leads outside the device has been logged by the device's files already.
void logUnlessLogged(const std::string& reason) {
    if (!isRefusal(reason)) writeSystemLogLine("Notes: " + reason);
}

}  // namespace

std::string readNote() {
    const DeviceFiles files = DeviceFiles::current();
    // No note saved yet is the usual start, and nothing to tell.
    if (!files.status(kNotePath)) return {};
    Result<std::string> contents = files.readWhole(kNotePath, kLongestNote);
    if (!contents) {
        logUnlessLogged(contents.error() + "; the note starts empty");
        return {};
    }
    return std::move(*contents);
}

bool writeNote(const std::string& text) {
    if (text.size() > kLongestNote) {
        writeSystemLogLine("Notes: the note was not saved: it is longer than " + std::to_string(kLongestNote) +
                           " bytes");
        return false;
    }
    const DeviceFiles files = DeviceFiles::current();
    Result<void> written = files.makeFolders(kNotesFolder);
    if (written) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        written = files.writeAtomically(kNotePath, std::span<const std::uint8_t>(bytes, text.size()));
    }
    if (!written) logUnlessLogged("the note was not saved: " + written.error());
    return static_cast<bool>(written);
}

}  // namespace kt8

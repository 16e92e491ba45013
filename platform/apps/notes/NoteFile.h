#pragma once
// The note on disk: one file of UTF-8 text in Notes' own folder of the device, replaced whole
// whenever it is written, so that a reader, or Notes started after a crash, finds the note as it
// was before or after a write, never half of one.
#include <cstddef>
#include <string>

namespace kt8 {

// The longest note Notes reads back, and so the longest it writes: a note it could not open again
// would be an empty note the next time, and the file lost at the next edit. A note is prose typed
// on a phone, a small part of this.
inline constexpr std::size_t kLongestNote = 1 << 20;

// The saved note, empty when none is saved. A file that cannot be read, or is longer than
// kLongestNote, is a line in the system log and an empty note, and is left as it is until the
// person types a new one; bytes that are not UTF-8 are the text view's to repair.
std::string readNote();

// Replaces the saved note with `text`; false, with a line in the system log, when it could not or
// `text` is longer than kLongestNote.
bool writeNote(const std::string& text);

}  // namespace kt8

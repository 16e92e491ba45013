#pragma once
// How the keyboard helps a person write sentences, read from the text just before the caret:
// shift comes on by itself where a sentence starts, and a quick second space after a word ends
// the sentence with a full stop.
#include <string_view>

namespace kt8 {

// A second space tapped no later than this after the first makes the first a full stop.
inline constexpr double kDoubleSpaceInterval = 0.4;
// What the rules read before the caret: two characters.
inline constexpr unsigned kSentenceContext = 2;

// At the start of the text or of a line, or after ". ", "! " or "? ".
bool startsSentence(std::string_view before);
// A space just typed after a word's last letter or digit.
bool spaceEndsWord(std::string_view before);

}  // namespace kt8

#pragma once
// The accented forms a letter key offers when held, in the order the English keyboard shows
// them, and the way back from a form to the key and place it is chosen from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt8 {

// Holding a letter this long shows its forms.
inline constexpr double kAccentedFormsDelay = 0.45;

// The forms of the letter `letter` (a letter key's caption, in either case); empty when it has none.
const std::vector<std::string>& accentedFormsOf(std::string_view letter);

// Where a form is chosen: the letter whose key is held, and the form's place in its row.
struct AccentedFormSource {
    std::string letter;
    std::size_t index = 0;
};
// Nothing for a character that is no letter's accented form.
std::optional<AccentedFormSource> accentedFormSource(std::string_view form);

}  // namespace kt8

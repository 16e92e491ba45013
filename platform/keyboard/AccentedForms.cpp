/*
 * One fixed table, with small and capital letters as separate keys, serves both directions: a
 * lookup by letter gives its row of forms, and a scan of the rows turns a form back into its
 * letter and its index there.
 */
#include "platform/keyboard/AccentedForms.h"

#include <map>

namespace kt8 {

namespace {

// Capitals only where the form has one: the capital S has no sharp s.
const std::map<std::string, std::vector<std::string>, std::less<>>& formsByLetter() {
    // The order within a row matters, since accentedFormSource reports positions in it.
    // std::less<> lets find take a string_view without building a string.
    static const std::map<std::string, std::vector<std::string>, std::less<>> forms{
        {"a", {"à", "á", "â", "ä", "æ", "ã", "å", "ā"}},
        {"A", {"À", "Á", "Â", "Ä", "Æ", "Ã", "Å", "Ā"}},
        {"c", {"ç", "ć", "č"}},
        {"C", {"Ç", "Ć", "Č"}},
        {"e", {"è", "é", "ê", "ë", "ē", "ė", "ę"}},
        {"E", {"È", "É", "Ê", "Ë", "Ē", "Ė", "Ę"}},
        {"i", {"î", "ï", "í", "ī", "į", "ì"}},
        {"I", {"Î", "Ï", "Í", "Ī", "Į", "Ì"}},
        {"l", {"ł"}},
        {"L", {"Ł"}},
        {"n", {"ñ", "ń"}},
        {"N", {"Ñ", "Ń"}},
        {"o", {"ô", "ö", "ò", "ó", "œ", "ø", "ō", "õ"}},
        {"O", {"Ô", "Ö", "Ò", "Ó", "Œ", "Ø", "Ō", "Õ"}},
        {"s", {"ß", "ś", "š"}},
        {"S", {"Ś", "Š"}},
        {"u", {"û", "ü", "ù", "ú", "ū"}},
        {"U", {"Û", "Ü", "Ù", "Ú", "Ū"}},
        {"y", {"ÿ"}},
        {"Y", {"Ÿ"}},
        {"z", {"ž", "ź", "ż"}},
        {"Z", {"Ž", "Ź", "Ż"}},
    };
    return forms;
}

}  // namespace

const std::vector<std::string>& accentedFormsOf(std::string_view letter) {
    // Callers get a reference, so the empty answer must outlive the call too.
    static const std::vector<std::string> none;
    const auto found = formsByLetter().find(letter);
    return found == formsByLetter().end() ? none : found->second;
}

std::optional<AccentedFormSource> accentedFormSource(std::string_view form) {
    // Forms are compared whole, byte for byte: "é" gives {"e", 1}, while a plain "e" is in no row
    // and gives nothing.
    for (const auto& [letter, forms] : formsByLetter())
        for (std::size_t i = 0; i < forms.size(); ++i)
            if (forms[i] == form) return AccentedFormSource{letter, i};
    return std::nullopt;
}

}  // namespace kt8

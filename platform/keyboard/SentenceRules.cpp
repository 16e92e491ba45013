#include "platform/keyboard/SentenceRules.h"

namespace kt8 {

namespace {

// Letters of other scripts are words too: any byte of a character beyond ASCII counts.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
}

}  // namespace

bool startsSentence(std::string_view before) {
    if (before.empty() || before.back() == '\n') return true;
    if (before.size() < 2 || before.back() != ' ') return false;
    const char end = before[before.size() - 2];
    return end == '.' || end == '!' || end == '?';
}

bool spaceEndsWord(std::string_view before) {
    return before.size() >= 2 && before.back() == ' ' && isWordByte(before[before.size() - 2]);
}

}  // namespace kt8

#pragma once
// Script lines that the device writes itself, to send to an app.
#include <string>
#include <string_view>

namespace kt8::device {

// `text` in double quotes, with the two escapes the script language knows.
inline std::string quotedScriptText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace kt8::device

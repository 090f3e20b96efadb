#pragma once
// Text for the preview's pages.

#include <string>
#include <string_view>

namespace trevik::preview {

// `text` with the characters HTML gives a meaning to ('&', '<', '>', '"') as entities.
inline std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

}  // namespace trevik::preview

/*
 * Translates between the names of keys and Windows virtual-key codes, and sorts the text of a key
 * setting into number, name, empty or unknown. Letters, digits and function keys are worked out by
 * arithmetic on the code; the rest come from one table, searched from the top in both directions.
 * classifyKeyText tests for a number first and only then asks keyCodeForName, so "9" counts as
 * code 9 while "VK_9" counts as the key 9.
 */
#include "common/key_names.h"

#include <array>

namespace trevik {
namespace {

struct KeyName {
    std::string_view name;  // the first name of a code is the one it is shown by
    std::uint32_t code;
};

// Letters and the number row are single characters (handled below); function keys F1 to F24 too.
constexpr std::array<KeyName, 75> namedKeys{{
    {"Mouse1", 0x01}, {"LButton", 0x01}, {"Mouse2", 0x02}, {"RButton", 0x02}, {"Mouse3", 0x04},
    {"MButton", 0x04}, {"Mouse4", 0x05}, {"XButton1", 0x05}, {"Mouse5", 0x06}, {"XButton2", 0x06},
    {"Backspace", 0x08}, {"Back", 0x08}, {"Tab", 0x09}, {"Enter", 0x0D}, {"Return", 0x0D},
    {"Shift", 0x10}, {"Ctrl", 0x11}, {"Control", 0x11}, {"Alt", 0x12}, {"Menu", 0x12},
    {"Pause", 0x13}, {"CapsLock", 0x14}, {"Capital", 0x14}, {"Esc", 0x1B}, {"Escape", 0x1B},
    {"Space", 0x20}, {"PageUp", 0x21}, {"Prior", 0x21}, {"PageDown", 0x22}, {"Next", 0x22},
    {"End", 0x23}, {"Home", 0x24}, {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27},
    {"Down", 0x28}, {"PrintScreen", 0x2C}, {"Snapshot", 0x2C}, {"Insert", 0x2D}, {"Ins", 0x2D},
    {"Delete", 0x2E}, {"Del", 0x2E}, {"Numpad0", 0x60}, {"Numpad1", 0x61}, {"Numpad2", 0x62},
    {"Numpad3", 0x63}, {"Numpad4", 0x64}, {"Numpad5", 0x65}, {"Numpad6", 0x66}, {"Numpad7", 0x67},
    {"Numpad8", 0x68}, {"Numpad9", 0x69}, {"Multiply", 0x6A}, {"Add", 0x6B}, {"Subtract", 0x6D},
    {"Decimal", 0x6E}, {"Divide", 0x6F}, {"NumLock", 0x90}, {"ScrollLock", 0x91}, {"Scroll", 0x91},
    {"LShift", 0xA0}, {"RShift", 0xA1}, {"LCtrl", 0xA2}, {"LControl", 0xA2}, {"RCtrl", 0xA3},
    {"RControl", 0xA3}, {"LAlt", 0xA4}, {"LMenu", 0xA4}, {"RAlt", 0xA5}, {"RMenu", 0xA5},
    {"Semicolon", 0xBA}, {"Comma", 0xBC}, {"Minus", 0xBD}, {"Period", 0xBE}, {"Tilde", 0xC0},
}};

// The names "F1" to "F24", for keyNameOf.
constexpr std::array<std::string_view, 24> functionKeys{"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                                        "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                                        "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
// Ten digits come first, then the letters, so a letter's index is its distance from 'A' plus 10:
// 'C' is at 12.
constexpr std::array<std::string_view, 36> characterKeys{
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

// Folds a to z only, whatever the locale; other characters compare as they are.
wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool sameName(std::wstring_view text, std::string_view name) {
    // Equal lengths keep name[i] in range below and rule out a match on a mere prefix.
    if (text.size() != name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upper(static_cast<wchar_t>(name[i]))) return false;
    return true;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::optional<std::uint32_t> keyCodeForName(std::wstring_view name) {
    // The prefix goes only when something follows it, so "VK_" alone stays whole and is looked up,
    // without success, as a name.
    if (name.size() > 3 && sameName(name.substr(0, 3), "VK_")) name.remove_prefix(3);
    if (name.empty()) return std::nullopt;
    // A letter alone is that key; a digit alone is a number, never a name (numbers keep their
    // meaning as codes), except after "VK_", where Windows names the number row that way.
    if (name.size() == 1) {
        const wchar_t c = upper(name[0]);
        if (c >= L'A' && c <= L'Z') return static_cast<std::uint32_t>(c);
        // The code of a number-row key is its character code: "VK_5" gives 0x35.
        if (c >= L'0' && c <= L'9') return static_cast<std::uint32_t>(c);
        return std::nullopt;
    }
    // "F" alone has already returned as the letter, so at least one character follows here. With
    // two at most, the number cannot pass 99.
    if (upper(name[0]) == L'F' && name.size() <= 3) {
        std::uint32_t number = 0;
        for (const wchar_t c : name.substr(1)) {
            if (c < L'0' || c > L'9') return std::nullopt;
            number = number * 10 + static_cast<std::uint32_t>(c - L'0');
        }
        // A leading zero is refused, so "F5" is a key but "F05" is not.
        if (name[1] == L'0' || number < 1 || number > 24) return std::nullopt;
        // "F10" gives 0x70 + 9 = 0x79, which is 121.
        return 0x70 + number - 1;  // VK_F1 is 0x70
    }
    for (const KeyName& key : namedKeys)
        if (sameName(name, key.name)) return key.code;
    return std::nullopt;
}

std::string_view keyNameOf(std::uint32_t code) {
    if (code >= 0x70 && code < 0x70 + functionKeys.size()) return functionKeys[code - 0x70];
    if (code >= '0' && code <= '9') return characterKeys[code - '0'];
    if (code >= 'A' && code <= 'Z') return characterKeys[code - 'A' + 10];
    // The first match wins, so among entries of equal code the order decides: 0x12 is shown as
    // "Alt", not "Menu".
    for (const KeyName& key : namedKeys)
        if (key.code == code) return key.name;
    return {};
}

KeyTextKind classifyKeyText(std::wstring_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size()) return KeyTextKind::empty;
    std::size_t digit = at;
    if (text[digit] == L'+' || text[digit] == L'-') ++digit;
    // One digit settles it, whatever follows: " +5x" is a number.
    if (digit < text.size() && text[digit] >= L'0' && text[digit] <= L'9') return KeyTextKind::number;
    // A sign stays part of the text here, so "+R" is unknown.
    return keyCodeForName(text.substr(at)) ? KeyTextKind::name : KeyTextKind::unknown;
}

}  // namespace trevik

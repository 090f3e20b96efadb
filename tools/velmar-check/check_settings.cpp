// velmar-check --ini: the settings the plug-in would use with FILE as its "Velmar.ini";
// --default-ini: a commented file holding every default; and --settings-table: the same keys as the
// Markdown tables of the README, so that the player's documentation is written from the one table
// the plug-in reads by.

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "common/settings.h"
#include "common/key_names.h"
#include "common/settings_keys.h"
#include "platform/windows_api.h"

namespace trevik::check {
namespace {

std::string narrow(const wchar_t* text) {
    std::string result;
    for (; *text != L'\0'; ++text) result.push_back(static_cast<char>(*text));
    return result;
}

// A key code with its name, when it has one: "121 (F10)". (Built by appending: GCC 12 warns
// falsely of overlapping copies in a literal added to a temporary string.)
std::string keyText(std::uint32_t code) {
    std::string text = std::to_string(code);
    const std::string_view name = keyNameOf(code);
    if (name.empty()) return text;
    text += " (";
    text += name;
    text += ')';
    return text;
}

std::string valueText(const SettingKey& key, Settings& values) {
    switch (key.type) {
        case SettingType::Float: return formatFloat(key.floatField(values));
        case SettingType::KeyCode: return keyText(key.integerField(values));
        case SettingType::Interval: return std::to_string(key.integerField(values));
        case SettingType::Boolean: return key.booleanField(values) ? "1" : "0";
    }
    return {};
}

std::string rangeText(const SettingKey& key) {
    switch (key.type) {
        case SettingType::Float:
            return "Default " + narrow(key.defaultText) + ", range " + formatFloat(key.min) + " to " + formatFloat(key.max) + ".";
        case SettingType::KeyCode: return "Default " + std::to_string(key.defaultValue) + ", range 1 to 254.";
        case SettingType::Interval: return "Default " + std::to_string(key.defaultValue) + ", range 55 to 350.";
        case SettingType::Boolean: return "Default " + std::to_string(key.defaultValue) + ", 0 or 1.";
    }
    return {};
}

std::string defaultText(const SettingKey& key) {
    return key.type == SettingType::Float ? narrow(key.defaultText) : std::to_string(key.defaultValue);
}

// The accepted values as the README's table shows them.
std::string allowedText(const SettingKey& key) {
    switch (key.type) {
        case SettingType::Float: return formatFloat(key.min) + " to " + formatFloat(key.max);
        case SettingType::KeyCode: return "1 to 254";
        case SettingType::Interval: return "55 to 350";
        case SettingType::Boolean: return "0 or 1";
    }
    return {};
}

// The sections in the order their first key is read.
std::vector<std::wstring> sectionsInOrder() {
    std::vector<std::wstring> sections;
    for (const SettingKey& key : settingKeys())
        if (std::find(sections.begin(), sections.end(), key.section) == sections.end()) sections.push_back(key.section);
    return sections;
}

}  // namespace

int runDefaultIni(const Arguments& arguments) {
    if (!arguments.empty()) return usage("--default-ini");
    std::puts("; Velmar settings, read once when the game starts. Every key is optional: a missing key takes");
    std::puts("; its default, and numbers outside their range are set to the nearest end of it. A decimal");
    std::puts("; value that is not a number takes its default; shot intervals and 0/1 switches read such text");
    std::puts("; as 0. Keys take a key name (F9, R, Tab, Space, Mouse4, VK_F9, ...) or a Windows virtual-key");
    std::puts("; code; other text keeps the key's default.");
    for (const std::wstring& section : sectionsInOrder()) {
        std::printf("\n[%s]\n", narrow(section.c_str()).c_str());
        for (const SettingKey& key : settingKeys()) {
            if (section != key.section) continue;
            std::printf("; %s. %s\n%s=%s\n", key.description, rangeText(key).c_str(), narrow(key.name).c_str(),
                        defaultText(key).c_str());
        }
    }
    return 0;
}

int runSettingsTable(const Arguments& arguments) {
    if (!arguments.empty()) return usage("--settings-table");
    // One table per section, as a player edits the file; the keys within a section in reading order.
    bool first = true;
    for (const std::wstring& section : sectionsInOrder()) {
        if (!first) std::puts("");
        first = false;
        std::printf("**[%s]**\n\n", narrow(section.c_str()).c_str());
        std::puts("| Key | Default | Allowed | What it does |");
        std::puts("|---|---|---|---|");
        for (const SettingKey& key : settingKeys()) {
            if (section != key.section) continue;
            std::printf("| `%s` | %s | %s | %s |\n", narrow(key.name).c_str(), defaultText(key).c_str(), allowedText(key).c_str(),
                        key.description);
        }
    }
    return 0;
}

namespace {

// ---------------------------------------------------------------------------------------------
// What the plug-in would not read as the file has it.

std::string narrowText(std::wstring_view text) {
    std::string result;
    for (const wchar_t c : text) result.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return result;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A whole number written plainly: decimal digits with an optional sign, or 0x and hex digits.
bool plainInteger(std::wstring_view text) {
    std::size_t at = 0;
    if (text.size() > 2 && text[0] == L'0' && text[1] == L'x') {
        for (at = 2; at < text.size(); ++at)
            if (!std::iswxdigit(text[at])) return false;
        return true;
    }
    if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) ++at;
    if (at == text.size()) return false;
    for (; at < text.size(); ++at)
        if (text[at] < L'0' || text[at] > L'9') return false;
    return true;
}

// One key's value as the file holds it, against what the plug-in reads from it; the warning, or nothing.
std::string valueWarning(const SettingKey& key, std::wstring_view text, Settings& values) {
    const std::string written = narrow(key.name) + "=" + narrowText(text);
    if (text.empty()) return {};
    switch (key.type) {
        case SettingType::Float: {
            if (text.size() > 31) return written + " is longer than 31 characters; only the first 31 are read";
            const std::wstring copy(text);
            wchar_t* end = nullptr;
            const float value = std::wcstof(copy.c_str(), &end);
            if (end == copy.c_str() || !std::isfinite(value))
                return written + " is not a number; the default " + narrow(key.defaultText) + " is used";
            while (*end != L'\0' && isBlank(*end)) ++end;
            const std::string used = formatFloat(key.floatField(values));
            if (*end != L'\0') return written + " is not only a number; it is read as " + used;
            if (value < key.min || value > key.max)
                return written + " is outside " + formatFloat(key.min) + " to " + formatFloat(key.max) + "; " + used + " is used";
            return {};
        }
        case SettingType::KeyCode: {
            const std::uint32_t used = key.integerField(values);
            switch (classifyKeyText(text)) {
                case KeyTextKind::unknown:
                    return written + " is neither a key code nor a key name; the default " + keyText(used) + " is used";
                case KeyTextKind::number:
                    if (!plainInteger(text)) return written + " is not only a number; it is read as " + keyText(used);
                    if (std::wcstol(std::wstring(text).c_str(), nullptr, 0) != static_cast<long>(used))
                        return written + " is outside 1 to 254; " + keyText(used) + " is used";
                    return {};
                default: return {};
            }
        }
        case SettingType::Interval: {
            const std::string used = std::to_string(key.integerField(values));
            if (!plainInteger(text)) return written + " is not a whole number; it is read as " + used;
            const long number = std::wcstol(std::wstring(text).c_str(), nullptr, 0);
            if (number < 55 || number > 350) return written + " is outside 55 to 350; " + used + " is used";
            return {};
        }
        case SettingType::Boolean: {
            const char* used = key.booleanField(values) ? "1 (on)" : "0 (off)";
            if (text == L"0" || text == L"1") return {};
            return written + " is not 0 or 1; it is read as " + used;
        }
    }
    return {};
}

std::wstring lowered(std::wstring_view text) {
    std::wstring result;
    for (const wchar_t c : text) result.push_back(static_cast<wchar_t>(std::towlower(c)));
    return result;
}

// Edits (insertions, deletions, substitutions) between two names, case ignored.
std::size_t editDistance(std::wstring_view a, std::wstring_view b) {
    const std::wstring x = lowered(a), y = lowered(b);
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

std::wstring widened(std::string_view text) {
    std::wstring result;
    for (const char c : text) result.push_back(static_cast<unsigned char>(c));
    return result;
}

std::wstring trimmed(std::wstring_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == L'\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == L'\r')) text.remove_suffix(1);
    return std::wstring(text);
}

// The file's names the plug-in never reads: names of no setting (with the setting they look like a
// misspelling of) and settings under another section than their own.
std::vector<std::string> nameWarnings(const std::filesystem::path& file) {
    std::vector<std::string> warnings;
    std::ifstream in(file, std::ios::binary);
    std::wstring section;
    for (std::string raw; std::getline(in, raw);) {
        const std::wstring line = trimmed(widened(raw));
        if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
        if (line[0] == L'[') {
            section = trimmed(line.substr(1, line.find(L']') == std::wstring::npos ? std::wstring::npos : line.find(L']') - 1));
            continue;
        }
        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        const std::wstring name = trimmed(line.substr(0, equals));
        const SettingKey* same = nullptr;
        const SettingKey* closest = nullptr;
        std::size_t closestDistance = 0;
        for (const SettingKey& key : settingKeys()) {
            const std::size_t distance = editDistance(name, key.name);
            if (distance == 0) same = &key;
            if (closest == nullptr || distance < closestDistance) {
                closest = &key;
                closestDistance = distance;
            }
        }
        std::string shown(1, '[');
        shown += narrowText(section);
        shown += "] ";
        shown += narrowText(name);
        if (same != nullptr) {
            if (lowered(same->section) != lowered(section))
                warnings.push_back(shown + " is not read there: " + narrow(same->name) + " belongs in [" + narrow(same->section) + "]");
            continue;
        }
        // A name a few letters away from a setting's is taken for a misspelling of it.
        if (closest != nullptr && closestDistance <= std::max<std::size_t>(2, name.size() / 5))
            warnings.push_back(shown + " is not a Velmar setting; did you mean " + narrow(closest->name) + "?");
        else
            warnings.push_back(shown + " is not a Velmar setting");
    }
    return warnings;
}

}  // namespace

int runIni(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--ini FILE");
    // The private-profile reader looks relative names up in the Windows folder, so make it whole.
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(arguments[0]), ignored);
    if (!std::filesystem::is_regular_file(file, ignored) || !std::ifstream(file, std::ios::binary))
        std::fprintf(stderr, "velmar-check: cannot read %s; these are the defaults\n", arguments[0].c_str());
    Settings values = readSettingsFile(file);
    for (const SettingKey& key : settingKeys())
        std::printf("%s = %s\n", narrow(key.name).c_str(), valueText(key, values).c_str());
    // Every value and name the plug-in would not read as written, on stderr.
    const std::wstring path = file.wstring();
    for (const SettingKey& key : settingKeys()) {
        wchar_t text[256] = {};
        GetPrivateProfileStringW(key.section, key.name, L"", text, 256, path.c_str());
        if (const std::string warning = valueWarning(key, text, values); !warning.empty())
            std::fprintf(stderr, "velmar-check: warning: %s\n", warning.c_str());
    }
    for (const std::string& warning : nameWarnings(file)) std::fprintf(stderr, "velmar-check: warning: %s\n", warning.c_str());
    return 0;
}

}  // namespace trevik::check

// velmar-check --ini: the settings the plug-in would use with FILE as its "Velmar.ini";
// --default-ini: a commented file holding every default; and --settings-table: the same keys as the
// Markdown tables of the README, so that the player's documentation is written from the one table
// the plug-in reads by.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "common/settings.h"
#include "common/settings_keys.h"

namespace trevik::check {
namespace {

std::string narrow(const wchar_t* text) {
    std::string result;
    for (; *text != L'\0'; ++text) result.push_back(static_cast<char>(*text));
    return result;
}

std::string valueText(const SettingKey& key, Settings& values) {
    switch (key.type) {
        case SettingType::Float: return formatFloat(key.floatField(values));
        case SettingType::KeyCode:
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
    std::puts("; value that is not a number takes its default; whole-number keys read such text as 0.");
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
    return 0;
}

}  // namespace trevik::check

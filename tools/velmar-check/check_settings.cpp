// velmar-check --ini: the settings the plug-in would use with FILE as its "Velmar.ini".

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "commands.h"
#include "core/settings.h"
#include "core/settings_keys.h"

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

}  // namespace

int runIni(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--ini FILE");
    // The private-profile reader looks relative names up in the Windows folder, so make it whole.
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(arguments[0]), ignored);
    if (!std::ifstream(file, std::ios::binary))
        std::fprintf(stderr, "velmar-check: cannot read %s; these are the defaults\n", arguments[0].c_str());
    Settings values = readSettingsFile(file);
    for (const SettingKey& key : settingKeys())
        std::printf("%s = %s\n", narrow(key.name).c_str(), valueText(key, values).c_str());
    return 0;
}

}  // namespace trevik::check

#pragma once
// The keys of "Velmar.ini" in reading order, each with its section, default, range and the field
// of `Settings` it fills. The loader and velmar-check both walk this one table.

#include <cstdint>
#include <span>

#include "common/settings.h"

namespace trevik {

enum class SettingType {
    Float,     // text converted and clamped to [min, max]
    KeyCode,   // virtual-key code: 0 becomes 1, above 254 (as unsigned) becomes 254
    Interval,  // shot interval: clamped to 55..350 as unsigned
    Boolean,   // any non-zero value is true
};

struct SettingKey {
    const wchar_t* section;
    const wchar_t* name;
    const char* description;  // one line for the commented default file
    SettingType type;
    const wchar_t* defaultText = nullptr;  // Float keys
    float min = 0.0f;                      // Float keys
    float max = 0.0f;                      // Float keys
    int defaultValue = 0;                  // integer keys
    float& (*floatField)(Settings&) = nullptr;
    std::uint32_t& (*integerField)(Settings&) = nullptr;
    bool& (*booleanField)(Settings&) = nullptr;
};

std::span<const SettingKey> settingKeys();

}  // namespace trevik

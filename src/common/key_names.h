#pragma once
// Key settings ("ToggleKey", "ReloadKey", "FireModeKey") take Windows virtual-key codes, and also the
// names players write for keys: "F9", "R", "Tab", "Space", "Mouse4", or Windows' own "VK_F9". Names
// compare without regard to case; a "VK_" in front of any of them is allowed.

#include <cstdint>
#include <optional>
#include <string_view>

namespace trevik {

// The virtual-key code of a key name, or nothing when the name is unknown. Surrounding blanks are
// not part of a name (the profile reader has removed them).
std::optional<std::uint32_t> keyCodeForName(std::wstring_view name);

// The name a code is shown by ("F10", "R", "Mouse4"), or an empty view for a code without one.
std::string_view keyNameOf(std::uint32_t code);

// What the text of a key setting is: a number for the profile's integer reader (optional blanks,
// optional sign, then a digit), a key name, nothing at all, or neither.
enum class KeyTextKind { empty, number, name, unknown };
KeyTextKind classifyKeyText(std::wstring_view text);

}  // namespace trevik

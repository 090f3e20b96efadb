#pragma once
// Reading asset files whole, under a per-caller size limit, with the two fixed I/O messages.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace trevik {

// Size limits of the callers.
inline constexpr std::uint32_t viewmodelAssetLimit = 0x1000000;  // 16 MiB, weapon viewmodels
inline constexpr std::uint32_t weaponTextureLimit = 0x800000;    // 8 MiB, weapon and hands textures
inline constexpr std::uint32_t mediumAssetLimit = 0x100000;      // 1 MiB, HUD atlas, soft flashes, WAV files
inline constexpr std::uint32_t smallAssetLimit = 0x40000;        // 256 KiB, effect models and small textures

// The whole file. Throws "Could not open asset or asset size is invalid: NAME" when it cannot be
// opened or its size is 0 or above `limit`, and "Could not read asset: NAME" when the read fails;
// NAME is the file name alone, in UTF-8.
std::vector<std::uint8_t> readAsset(const std::filesystem::path& path, std::uint32_t limit);

}  // namespace trevik

#pragma once
// WAV sound files: mono 16-bit PCM at 18 000, 22 050 or 44 100 Hz, turned into 16-bit samples at
// 22 050 Hz, the one rate the output device runs at. Standard library only.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace trevik {

// The fixed messages of a malformed file.
inline constexpr char wavHeaderMessage[] = "Invalid first-person WAV header";
inline constexpr char wavTruncatedMessage[] = "Truncated first-person WAV chunk";
inline constexpr char wavFormatMessage[] = "First-person audio must be mono 18, 22.05 or 44.1 kHz 16-bit PCM";

// The file at `path`, read with readAsset under the 1 MiB limit (its two messages propagate), then
// as loadWavImage. Never empty on return.
std::vector<std::int16_t> loadWav(const std::filesystem::path& path);

// A complete file image already in memory. Rules:
// - "RIFF" at 0 and "WAVE" at 8 in at least 12 bytes, else wavHeaderMessage;
// - chunks from 12 while 8 bytes remain; a length past the end of the image is wavTruncatedMessage,
//   odd lengths are followed by a pad byte (which may be missing at the very end);
// - each "fmt " of 16 bytes or more with PCM, 1 channel, 16 bits and an accepted rate sets the rate;
//   any other "fmt " changes nothing;
// - each even-length "data" replaces the samples; odd-length "data" is ignored;
// - no accepted rate or no samples: wavFormatMessage.
// Returns the samples converted to 22 050 Hz; never empty.
std::vector<std::int16_t> loadWavImage(std::span<const std::uint8_t> image);

// The two rate conversions, in exact 32-bit integer arithmetic (division truncating toward zero,
// indexes past the end clamped to the last sample). `in` must not be empty.
// 18 000 Hz: ceil(49 n / 40) samples, each interpolated between its two neighbours at 40/49 steps.
std::vector<std::int16_t> convert18000To22050(std::span<const std::int16_t> in);
// 44 100 Hz: ceil(n / 2) samples, each the [1 3 3 1] / 8 filter around an input pair.
std::vector<std::int16_t> convert44100To22050(std::span<const std::int16_t> in);

}  // namespace trevik

#pragma once
// WAV (PCM 8/16/24/32-bit, IEEE float), FLAC or OGG Vorbis in, any channel count and rate, to the
// plug-in's mono 16-bit PCM WAV at 22 050, 44 100 or 18 000 Hz: channels averaged, resampled by
// libsamplerate's band-limited sinc converter, TPDF-dithered to 16 bits from a fixed seed (both
// builds write the same bytes), clipped samples counted.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trevik::pack {

struct DecodedSound {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::vector<float> samples;  // interleaved, full scale +-1
    bool sixteenBit = false;     // 16-bit PCM source: its samples are exact multiples of 1 / 32768
};

// By the file's own signature ("RIFF"/"WAVE", "fLaC", "OggS"); throws with the reason.
DecodedSound decodeSound(const std::vector<std::uint8_t>& bytes);

struct SoundResult {
    std::vector<std::uint8_t> wav;  // the output file image
    std::size_t clipped = 0;        // samples limited to the 16-bit range
    double seconds = 0;
};

// Throws when the result would be over the 1 MiB a sound file may hold, naming the longest the
// sound may be at that rate.
SoundResult convertSound(const DecodedSound& sound, std::uint32_t rate);

}  // namespace trevik::pack

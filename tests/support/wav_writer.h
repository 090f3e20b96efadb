#pragma once
// WAV files for fixtures and the sample pack, written from a small description.
//
// The common case is one line: `writeWav(dir / "Shot.wav", {.samples = {0, 1000, -1000}})` writes a
// mono 16-bit PCM file at 22 050 Hz, "RIFF" size field correct, "fmt " chunk then "data" chunk.
// Every field of WavDescription bends one rule so that a loader test can show what it rejects or
// tolerates: another rate, channel count, bit depth or format tag; extra chunks before, between
// or after the two standard ones; "data" before "fmt "; either chunk left out; a chunk whose length
// field lies; an odd-length chunk with or without its pad byte; a file cut short.
//
// For layouts beyond that, build the chunk list yourself with formatChunk/dataChunk/rawChunk and
// pass it to riffImage.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevik::test {

// One RIFF chunk as it goes to disk: identifier, length field, data, pad byte.
struct WavChunk {
    std::string id{};                  // four characters, e.g. "LIST"; padded with spaces or cut to four
    std::vector<std::uint8_t> data{};  // the chunk's bytes, without the header
    std::optional<std::uint32_t> declaredLength{};  // written instead of data.size() (a chunk that
                                                    // claims more than it holds, for truncation tests)
    bool padded = true;                // odd-length data gets the RIFF pad byte (a zero) after it
};

struct WavDescription {
    std::uint32_t sampleRate = 22050;
    std::uint16_t channels = 1;
    std::uint16_t bitsPerSample = 16;  // 16 writes signed little-endian words; 8 writes unsigned bytes
                                       // (sample / 256 + 128); anything else is written as 16-bit data
                                       // with this value in the header
    std::uint16_t formatTag = 1;       // 1 = PCM; 3 = IEEE float, 0xFFFE = extensible, ...
    std::vector<std::int16_t> samples{};  // interleaved when channels > 1

    std::vector<WavChunk> before{};   // chunks written right after "WAVE"
    std::vector<WavChunk> between{};  // chunks written between the first and the second standard chunk
    std::vector<WavChunk> after{};    // chunks written after the second standard chunk
    bool dataFirst = false;           // "data" before "fmt "
    bool omitFormat = false;          // no "fmt " chunk
    bool omitData = false;            // no "data" chunk
    bool oddDataByte = false;         // one extra byte at the end of the sample data (odd "data" length)
    // "fmt " data size: 16 by default; smaller cuts the fields, larger appends zero bytes (cbSize...).
    std::optional<std::uint32_t> formatLength{};
    std::optional<std::size_t> truncateTo{};  // cut the finished image to this many bytes
};

// A "fmt " chunk with a 16-byte PCM format record: tag, channels, rate, byte rate, block alignment, bits.
WavChunk formatChunk(std::uint32_t sampleRate, std::uint16_t channels = 1, std::uint16_t bitsPerSample = 16,
                     std::uint16_t formatTag = 1);
// A "data" chunk of signed 16-bit little-endian samples.
WavChunk dataChunk(const std::vector<std::int16_t>& samples);
// Any chunk from raw bytes.
WavChunk rawChunk(std::string id, std::vector<std::uint8_t> data);

// "RIFF", size of everything after the size field, "WAVE", then the chunks in the order given.
std::vector<std::uint8_t> riffImage(const std::vector<WavChunk>& chunks);

// The file image of a description.
std::vector<std::uint8_t> wavImage(const WavDescription& description);

// Writes the image of a description (or raw bytes) to `path`, creating its directories.
void writeWav(const std::filesystem::path& path, const WavDescription& description);
void writeWavImage(const std::filesystem::path& path, const std::vector<std::uint8_t>& image);

}  // namespace trevik::test

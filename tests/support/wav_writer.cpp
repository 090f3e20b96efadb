/*
 * Builds WAV images in memory and writes them to disk. A description becomes a list of chunks,
 * riffImage lays the list out as bytes, and only then is the image cut short if asked. Lengths
 * come from the real data unless a chunk declares its own, so a test can break one rule while the
 * rest of the file stays consistent.
 */
#include "support/wav_writer.h"

#include "support/temp_dir.h"

namespace trevik::test {
namespace {

void putU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Low half first, which gives little-endian order: 22050 (0x5622) becomes 22 56 00 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putId(std::vector<std::uint8_t>& out, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
}

std::vector<std::uint8_t> sampleBytes(const WavDescription& description) {
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t sample : description.samples) {
        // Maps -32768 to 0, 0 to 128 and 32767 to 255. The division rounds toward zero, so
        // everything from -255 to 255 becomes 128.
        if (description.bitsPerSample == 8)
            bytes.push_back(static_cast<std::uint8_t>(sample / 256 + 128));
        else
            putU16(bytes, static_cast<std::uint16_t>(sample));
    }
    // The extra byte is part of the data, so the length field counts it, unlike a pad byte.
    if (description.oddDataByte) bytes.push_back(0);
    return bytes;
}

WavChunk descriptionFormat(const WavDescription& description) {
    WavChunk chunk = formatChunk(description.sampleRate, description.channels, description.bitsPerSample,
                                 description.formatTag);
    // The length field follows the new size: 14 drops the bits per sample, 18 adds two zero bytes.
    if (description.formatLength) chunk.data.resize(*description.formatLength, 0);
    return chunk;
}

}  // namespace

WavChunk formatChunk(std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample,
                     std::uint16_t formatTag) {
    // Mono 16-bit gives 2 bytes per frame, so 22050 Hz makes a byte rate of 44100.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * bitsPerSample / 8;
    WavChunk chunk{"fmt ", {}, std::nullopt, true};
    putU16(chunk.data, formatTag);
    putU16(chunk.data, channels);
    putU32(chunk.data, sampleRate);
    putU32(chunk.data, sampleRate * blockAlign);
    putU16(chunk.data, blockAlign);
    putU16(chunk.data, bitsPerSample);
    return chunk;
}

WavChunk dataChunk(const std::vector<std::int16_t>& samples) {
    WavChunk chunk{"data", {}, std::nullopt, true};
    for (const std::int16_t sample : samples) putU16(chunk.data, static_cast<std::uint16_t>(sample));
    return chunk;
}

WavChunk rawChunk(std::string id, std::vector<std::uint8_t> data) {
    return WavChunk{std::move(id), std::move(data), std::nullopt, true};
}

std::vector<std::uint8_t> riffImage(const std::vector<WavChunk>& chunks) {
    // The body is built first because its size goes in front of it. Three mono 16-bit samples give
    // 4 + 24 + 14 = 42, in a file of 50 bytes.
    std::vector<std::uint8_t> body;
    putId(body, "WAVE");
    for (const WavChunk& chunk : chunks) {
        putId(body, chunk.id);
        putU32(body, chunk.declaredLength.value_or(static_cast<std::uint32_t>(chunk.data.size())));
        body.insert(body.end(), chunk.data.begin(), chunk.data.end());
        // Depends on the real size, not the declared one. The chunk's own length leaves the pad
        // byte out, but the RIFF size includes it.
        if (chunk.padded && chunk.data.size() % 2 != 0) body.push_back(0);
    }
    std::vector<std::uint8_t> image;
    putId(image, "RIFF");
    putU32(image, static_cast<std::uint32_t>(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

std::vector<std::uint8_t> wavImage(const WavDescription& description) {
    std::vector<WavChunk> standard;
    if (!description.omitFormat) standard.push_back(descriptionFormat(description));
    if (!description.omitData) {
        const auto at = description.dataFirst ? standard.begin() : standard.end();
        standard.insert(at, rawChunk("data", sampleBytes(description)));
    }

    std::vector<WavChunk> chunks = description.before;
    for (std::size_t i = 0; i < standard.size(); ++i) {
        if (i == 1) chunks.insert(chunks.end(), description.between.begin(), description.between.end());
        chunks.push_back(standard[i]);
    }
    // With fewer than two standard chunks the loop never reaches index 1, so the between chunks
    // are added here and still appear exactly once.
    if (standard.size() < 2) chunks.insert(chunks.end(), description.between.begin(), description.between.end());
    chunks.insert(chunks.end(), description.after.begin(), description.after.end());

    std::vector<std::uint8_t> image = riffImage(chunks);
    // The length fields keep their full values, which is what makes the file look truncated. The
    // size check stops resize from lengthening a short image with zeros.
    if (description.truncateTo && *description.truncateTo < image.size()) image.resize(*description.truncateTo);
    return image;
}

void writeWav(const std::filesystem::path& path, const WavDescription& description) {
    writeWavImage(path, wavImage(description));
}

void writeWavImage(const std::filesystem::path& path, const std::vector<std::uint8_t>& image) {
    writeFile(path, image.data(), image.size());
}

}  // namespace trevik::test

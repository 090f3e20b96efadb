#include "audio/wav.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "lithtech/asset_reading.h"

namespace trevik {
namespace {

// What the chunk walk found: the last accepted rate and the bytes of the last even "data" chunk.
struct WavContents {
    std::optional<std::int32_t> rate;
    std::span<const std::uint8_t> data;
    bool hasData = false;
};

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(readU16(bytes, at)) | (static_cast<std::uint32_t>(readU16(bytes, at + 2)) << 16);
}

bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
    return std::memcmp(bytes.data() + at, id.data(), 4) == 0;
}

void checkHeader(std::span<const std::uint8_t> image) {
    if (image.size() < 12 || !hasId(image, 0, "RIFF") || !hasId(image, 8, "WAVE"))
        throw std::runtime_error(wavHeaderMessage);
}

// A format record the device can take as it is (after rate conversion); anything else leaves the
// rate as it was, so that a file may carry an unusable format chunk before a usable one.
std::optional<std::int32_t> acceptedRate(std::span<const std::uint8_t> format) {
    if (format.size() < 16) return std::nullopt;
    const std::uint16_t tag = readU16(format, 0);
    const std::uint16_t channels = readU16(format, 2);
    const std::uint32_t rate = readU32(format, 4);
    const std::uint16_t bits = readU16(format, 14);
    if (tag != 1 || channels != 1 || bits != 16) return std::nullopt;
    if (rate != 18000 && rate != 22050 && rate != 44100) return std::nullopt;
    return static_cast<std::int32_t>(rate);
}

WavContents walkChunks(std::span<const std::uint8_t> image) {
    WavContents contents;
    std::size_t position = 12;
    while (image.size() - position >= 8) {
        const std::uint32_t length = readU32(image, position + 4);
        const std::size_t start = position + 8;
        if (length > image.size() - start) throw std::runtime_error(wavTruncatedMessage);
        const std::span<const std::uint8_t> body = image.subspan(start, length);
        if (hasId(image, position, "fmt ")) {
            if (const auto rate = acceptedRate(body)) contents.rate = rate;
        } else if (hasId(image, position, "data") && length % 2 == 0) {
            contents.data = body;
            contents.hasData = true;
        }
        position = start + length;
        // The pad byte of an odd chunk may be missing at the very end of the file.
        if (length % 2 != 0 && image.size() - position > 0) ++position;
    }
    return contents;
}

std::vector<std::int16_t> decodeSamples(std::span<const std::uint8_t> data) {
    std::vector<std::int16_t> samples(data.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(readU16(data, 2 * i));
    return samples;
}

}  // namespace

std::vector<std::int16_t> convert18000To22050(std::span<const std::int16_t> in) {
    // Sample values stay within 32 bits (49 x 32768); the positions are counted in 64 bits so that
    // an image larger than any file the loader accepts cannot overflow them.
    const std::int64_t n = static_cast<std::int64_t>(in.size());
    const std::int64_t last = n - 1;
    const std::int64_t count = (49 * n + 39) / 40;
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t k = 40 * i / 49;
        const std::int32_t o = static_cast<std::int32_t>(40 * i % 49);
        const std::int32_t a = in[static_cast<std::size_t>(k < last ? k : last)];
        const std::int32_t b = in[static_cast<std::size_t>(k + 1 < last ? k + 1 : last)];
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(((49 - o) * a + o * b) / 49);
    }
    return out;
}

std::vector<std::int16_t> convert44100To22050(std::span<const std::int16_t> in) {
    const std::size_t last = in.size() - 1;
    const auto clamped = [&](std::size_t index) -> std::int32_t { return in[index < last ? index : last]; };
    const std::size_t count = in.size() / 2 + in.size() % 2;
    std::vector<std::int16_t> out(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = 2 * k;
        const std::int32_t before = i == 0 ? clamped(0) : clamped(i - 1);  // in[-1] is in[0]
        const std::int32_t sum = before + 3 * clamped(i) + 3 * clamped(i + 1) + clamped(i + 2);
        out[k] = static_cast<std::int16_t>(sum / 8);
    }
    return out;
}

std::vector<std::int16_t> loadWavImage(std::span<const std::uint8_t> image) {
    checkHeader(image);
    const WavContents contents = walkChunks(image);
    if (!contents.rate || !contents.hasData || contents.data.empty()) throw std::runtime_error(wavFormatMessage);
    std::vector<std::int16_t> samples = decodeSamples(contents.data);
    switch (*contents.rate) {
        case 18000: return convert18000To22050(samples);
        case 44100: return convert44100To22050(samples);
        default: return samples;
    }
}

std::vector<std::int16_t> loadWav(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> image = readAsset(path, mediumAssetLimit);
    return loadWavImage(image);
}

}  // namespace trevik

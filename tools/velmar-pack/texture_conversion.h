#pragma once
// PNG, TGA, JPEG or BMP (stb_image) to a LithTech DTX texture with its whole mip chain, BGRA or
// BC1/BC3 blocks (stb_dxt), checked against the sizes the loader and Direct3D 9 accept.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trevik::pack {

enum class TextureFormat { automatic, bgra, bc1, bc3 };

struct TextureOptions {
    TextureFormat format = TextureFormat::automatic;
    bool mips = true;
    bool linearLight = true;  // false: the levels box-filtered on the stored values (--mip-filter gamma)
    bool hudAtlas = false;  // the output is "OrsaHud.DTX": exactly 512 x 256
};

struct DecodedImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // row by row, top row first
};

// The picture as stb_image decodes it, always as 8-bit RGBA. Throws with stb's reason.
DecodedImage decodeImageFile(const std::filesystem::path& path);
DecodedImage decodeImage(const std::vector<std::uint8_t>& bytes);

// The DTX file image; throws with what to resize to for a size the loader or Direct3D refuses.
// `chosen` tells the format picked (for the progress line).
std::vector<std::uint8_t> dtxFromImage(const DecodedImage& image, const TextureOptions& options, std::string& chosen);

// One level down in linear light: 2 x 2 boxes (1 x 2 or 2 x 1 at an odd edge), colour averaged
// after the sRGB curve is undone, alpha averaged as it is.
DecodedImage halveInLinearLight(const DecodedImage& image);

}  // namespace trevik::pack

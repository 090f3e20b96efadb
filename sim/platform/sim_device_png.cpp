// PNG output of the software device's surfaces, through libpng.

#include <png.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <memory>

#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {

// Writes top-down rows of A8R8G8B8 colours as an 8-bit PNG, converting one row at a time. The
// surface overload below turns its contents into such colours and ends here. False means
// mismatched sizes, a file that would not open or a libpng error; once opened, an existing file at
// the path has already been truncated.
bool simWritePng(const std::vector<D3DCOLOR>& pixels, UINT width, UINT height, bool alpha, const std::string& path) {
    if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int channels = alpha ? 4 : 3;
    // Built before setjmp, so a jump back from libpng skips no destructor and the return frees the
    // buffer.
    std::vector<png_byte> row(std::size_t(width) * channels);
    // libpng reports errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const D3DCOLOR c = pixels[std::size_t(y) * width + x];
            png_byte* out = row.data() + std::size_t(x) * channels;
            // PNG wants bytes in R, G, B, A order whatever the machine's endianness, hence the
            // shifts: 0x80FF4020 becomes FF 40 20, then 80 with alpha.
            out[0] = png_byte(c >> 16), out[1] = png_byte(c >> 8), out[2] = png_byte(c);
            if (alpha) out[3] = png_byte(c >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool simWritePng(IDirect3DSurface9* surface, const std::string& path) {
    SimSurface* s = simSurfaceOf(surface);
    s->checkAlive("simWritePng");
    const D3DSURFACE_DESC& desc = s->desc();
    if (simFormatInfo(desc.Format).depth) {
        std::vector<D3DCOLOR> grey;
        grey.reserve(s->pixels().depth.size());
        for (float z : s->pixels().depth) {
            // Depth 0 becomes black and 1 white; 0.5 gives 127.5, rounded to 128, and the
            // multiplication repeats it in each channel as 0xFF808080.
            const D3DCOLOR level = D3DCOLOR(std::lround(std::clamp(z, 0.0f, 1.0f) * 255.0f));
            grey.push_back(0xFF000000u | level * 0x010101u);
        }
        return simWritePng(grey, desc.Width, desc.Height, false, path);
    }
    // X8R8G8B8 has no meaningful alpha, so it is written as RGB.
    return simWritePng(simPixels(surface), desc.Width, desc.Height, desc.Format != D3DFMT_X8R8G8B8, path);
}

}  // namespace trevik::sim

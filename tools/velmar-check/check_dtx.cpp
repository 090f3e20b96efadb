// velmar-check --dtx: how the plug-in reads FILE as a weapon texture (the 8 MiB limit, then the
// DTX check): its sides, level count, pixel format and size in bytes. The size is that of the image
// the plug-in keeps, which is the whole file as stored (bytes after the last level included), so a
// modder sees how close a texture is to the limit.

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "commands.h"
#include "lithtech/asset_reading.h"
#include "lithtech/dtx.h"

namespace trevik::check {
namespace {

const char* formatName(DtxFormat format) {
    switch (format) {
        case DtxFormat::bgra:
            return "BGRA";
        case DtxFormat::bc1:
            return "BC1";
        case DtxFormat::bc3:
            return "BC3";
    }
    return "?";
}

}  // namespace

int runDtx(const Arguments& arguments) {
    if (arguments.size() != 1) return usage("--dtx FILE");
    std::vector<std::uint8_t> image;
    try {
        image = readAsset(std::filesystem::path(arguments[0]), weaponTextureLimit);
        checkDtx(image);
    } catch (const std::runtime_error& error) {
        return loaderError(error.what());
    }
    const DtxHeader header = dtxHeader(image);
    std::printf("dtx %u %u %u %s %zu\n", unsigned{header.width}, unsigned{header.height}, unsigned{header.levels},
                formatName(header.format), image.size());
    return 0;
}

}  // namespace trevik::check

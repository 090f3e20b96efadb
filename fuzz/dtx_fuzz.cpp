// libFuzzer target: any byte string through the DTX check. A malformed texture may only ever end
// in one of the loader's runtime errors; anything else (a crash, a sanitizer report, another
// exception type) is a defect.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "lithtech/dtx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> image(data, data + size);
    try {
        trevik::checkDtx(image);
        // An accepted image must hold every level it declares, as the renderer will copy them out.
        const trevik::DtxHeader header = trevik::dtxHeader(image);
        std::uint64_t needed = trevik::dtxHeaderSize;
        for (std::uint32_t level = 0; level < header.levels; ++level)
            needed += trevik::dtxLevelSize(header.format, header.width, header.height, level);
        if (needed > image.size()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

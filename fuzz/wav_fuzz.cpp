// libFuzzer target: any byte string as a WAV file image. A malformed sound may only ever end in
// one of the loader's three runtime errors; anything else (a crash, a sanitizer report, another
// exception type or message) is a defect.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the end is a sanitizer report.
    const std::vector<std::uint8_t> image(data, data + size);
    try {
        // An accepted file always has samples: the mixer and velmar-check rely on it.
        if (trevik::loadWavImage(image).empty()) __builtin_trap();
    } catch (const std::runtime_error& error) {
        const char* message = error.what();
        const bool known = std::strcmp(message, trevik::wavHeaderMessage) == 0 ||
                           std::strcmp(message, trevik::wavTruncatedMessage) == 0 ||
                           std::strcmp(message, trevik::wavFormatMessage) == 0;
        if (!known) __builtin_trap();
    }
    return 0;
}

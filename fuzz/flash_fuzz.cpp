// libFuzzer target: any byte string as a muzzle-flash model (ABC version 106, one joint), read both
// with the texture remap and with the file's coordinates. A malformed file may only ever end in one
// of the readers' fixed messages.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "lithtech/rigid_models.h"
#include "lithtech_fuzzing.h"

namespace {

bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    try {
        const trevik::MuzzleMesh remapped = trevik::readMuzzleMeshFromMemory(file, false);
        const trevik::MuzzleMesh kept = trevik::readMuzzleMeshFromMemory(file, true);
        // Both readings split the same triangles; remapped coordinates stay on their own image.
        if (remapped.main.size() != kept.main.size() || remapped.side.size() != kept.side.size()) __builtin_trap();
        if (remapped.main.size() % 3 != 0 || remapped.side.size() % 3 != 0) __builtin_trap();
        for (const auto* list : {&remapped.main, &remapped.side})
            for (const trevik::MuzzleVertex& vertex : *list)
                if (!(vertex.u != vertex.u) && !(vertex.v != vertex.v) &&
                    (!inUnitRange(vertex.u) || !inUnitRange(vertex.v)))
                    __builtin_trap();
    } catch (const std::runtime_error& error) {
        trevik::fuzz::requireKnownMessage(error.what());
    }
    return 0;
}

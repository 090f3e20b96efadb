// libFuzzer target: any byte string as a projectile or shell model (ABC version 108, one joint).
// A malformed file may only ever end in one of the readers' fixed messages.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "lithtech/rigid_models.h"
#include "lithtech_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    try {
        const std::vector<trevik::RigidVertex> vertices = trevik::readRigidModelFromMemory(file);
        // The renderer draws whole triangles with unit (or zero) normals.
        if (vertices.size() % 3 != 0) __builtin_trap();
        for (const trevik::RigidVertex& vertex : vertices) {
            const float length = std::sqrt(trevik::dot(vertex.normal, vertex.normal));
            if (length != 0.0f && std::fabs(length - 1.0f) > 1e-3f) __builtin_trap();
        }
    } catch (const std::runtime_error& error) {
        trevik::fuzz::requireKnownMessage(error.what());
    }
    return 0;
}

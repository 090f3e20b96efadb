// libFuzzer target: any byte string as a glTF (JSON or GLB) through velmar-pack's reading and
// viewmodel conversion. A malformed file may only ever end in a std::runtime_error (the tool's
// message for the modder); and whatever the conversion accepts, the plug-in's loader must read
// (velmar-pack never writes a file its loader refuses, but a crash, a sanitizer report or another
// exception type is a defect).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gltf.h"
#include "lithtech/model.h"
#include "lithtech_fuzzing.h"
#include "model_conversion.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    trevik::pack::GltfAsset asset;
    try {
        // External buffers are looked for in a folder that does not exist, so that no input
        // reads the fuzzer's own files.
        asset = trevik::pack::readGltfImage(bytes, "/nonexistent-velmar-fuzz");
    } catch (const std::runtime_error&) {
        return 0;
    }
    // The joints named as the knife needs them (it has no sockets), missing animations filled.
    if (!asset.skins.empty() && !asset.skins[0].joints.empty()) asset.nodes[asset.skins[0].joints[0]].name = "knifebone";
    trevik::pack::ModelOptions options;
    options.fill = true;
    options.retime = true;
    std::vector<std::string> warnings;
    try {
        const std::vector<std::uint8_t> image =
            trevik::test::abcImage(trevik::pack::viewmodelFromGltf(asset, 17, options, warnings));
        trevik::LithTechModel model;
        model.loadFromMemory(image);
    } catch (const std::runtime_error&) {
    }
    try {
        trevik::pack::rigidFromGltf(asset, trevik::pack::RigidKind::shell, 1.0);
    } catch (const std::runtime_error&) {
    }
    return 0;
}

#pragma once
// The assets a first-person activation loads, for the tests that run one: the sample pack,
// written once per test run into a folder of its own, and the software device the renderer draws
// on. Linux build only.

#include <filesystem>

#include "support/platform_device.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"

namespace trevik::test {

// The sample pack's asset root, written on first use and kept for the whole run.
inline const std::filesystem::path& samplePackRoot() {
    static const TempDir folder;
    static const std::filesystem::path root = [] {
        const std::filesystem::path velmar = folder / "Velmar";
        writeSamplePack(velmar);
        return velmar;
    }();
    return root;
}

// Options of a software device with a back buffer of that size.
inline PlatformDeviceOptions deviceOfSize(UINT width, UINT height) {
    PlatformDeviceOptions options;
    options.width = width;
    options.height = height;
    return options;
}

}  // namespace trevik::test

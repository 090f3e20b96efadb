// The software device against a real one: the same small scenes drawn on both must agree within
// each scene's stated tolerance. The linux runner draws them on the software device and leaves the
// pixels (and a PNG of each scene) in the build tree; the windows runner draws them on wine's
// device and compares. VELMAR_DEVICE_SCENES names the file (scripts/wine-tests.sh passes the
// linux build's); without it the file is "device-scenes.txt" in the working directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "support/device_scenes.h"
#include "support/platform_device.h"

#ifndef _WIN32
#include "sim/platform/sim_device.h"
#endif

namespace trevik {
namespace {

std::string scenesPath() {
    const char* path = std::getenv("VELMAR_DEVICE_SCENES");
    return path != nullptr && *path != '\0' ? path : "device-scenes.txt";
}

[[maybe_unused]] std::string fileName(const std::string& scene) {
    std::string name;
    for (char c : scene) name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
    return name;
}

D3DCOLOR at(const test::ScenePixels& scene, UINT x, UINT y) { return scene.pixels[y * scene.width + x] & 0x00FFFFFF; }

TEST(DeviceComparison, ScenesAgreeBetweenTheSoftwareAndTheRealDevice) {
    test::PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    const std::vector<test::ScenePixels> scenes = test::renderDeviceScenes(device.get());
    EXPECT_EQ(device.finish(), "");
    for (const test::ScenePixels& scene : scenes) ASSERT_EQ(scene.error, "") << scene.name;

    // Whatever the device, the probe reads as the renderer expects of a normal device on which
    // clearing depth to 1 works and to 0 shows.
    ASSERT_GE(scenes.size(), 2u);
    for (const test::ScenePixels* probe : {&scenes[0], &scenes[1]}) {
        EXPECT_EQ(at(*probe, 2, 2), 0x00FF00u) << probe->name;
        EXPECT_EQ(at(*probe, 6, 2), 0xFF0000u) << probe->name;
    }
    EXPECT_EQ(at(scenes[0], 2, 6), 0x00FF00u);
    EXPECT_EQ(at(scenes[0], 6, 6), 0x00FF00u);
    EXPECT_EQ(at(scenes[1], 2, 6), 0x000000u);
    EXPECT_EQ(at(scenes[1], 6, 6), 0x000000u);

#ifndef _WIN32
    std::ofstream out(scenesPath());
    test::writeScenes(out, scenes);
    ASSERT_TRUE(out.good()) << scenesPath();
    for (const test::ScenePixels& scene : scenes) {
        const std::string path = scenesPath();
        const std::string stem = path.substr(0, path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
        sim::simWritePng(scene.pixels, scene.width, scene.height, true, stem + "-" + fileName(scene.name) + ".png");
    }
#else
    std::ifstream in(scenesPath());
    if (!in) GTEST_SKIP() << "no pictures of the software device at " << scenesPath() << " (run the linux tests first)";
    std::vector<test::ScenePixels> expected;
    ASSERT_TRUE(test::readScenes(in, expected)) << scenesPath();
    ASSERT_EQ(expected.size(), scenes.size());
    // Wine's pictures beside the software device's, for a look at any difference.
    std::ofstream wine(scenesPath() + ".wine");
    test::writeScenes(wine, scenes);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        ASSERT_EQ(expected[i].name, scenes[i].name);
        const std::vector<std::string> differences = test::sceneDifferences(expected[i], scenes[i]);
        std::string listing;
        for (const std::string& line : differences) listing += "\n  " + line;
        EXPECT_TRUE(differences.empty()) << scenes[i].name << " (tolerance " << expected[i].tolerance << "):" << listing;
        std::cout << "scene \"" << scenes[i].name << "\": largest difference "
                  << test::largestDifference(expected[i], scenes[i]) << " levels\n";
    }
#endif
}

}  // namespace
}  // namespace trevik

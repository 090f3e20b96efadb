#pragma once
// Small scenes drawn through the same Direct3D 9 calls on any device, to compare the software
// device with a real one: the depth-probe quads, a blit with alpha test, blended quads, two
// depth-tested triangles, linear-sampled textures, interpolated diffuse colour. Each draws into a
// render-target texture of its own with a depth surface of its own, reads the pixels back, and
// leaves the device's targets as it found them.
//
// The scenes and their pixels are written to and read from a plain text file, so that the linux
// runner can leave the software device's pictures for the windows runner to compare against:
//     scene <name> <width> <height> <tolerance>
//     <height lines of <width> hexadecimal A8R8G8B8 values>

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/d3d9_api.h"

namespace trevik::test {

struct ScenePixels {
    std::string name;
    UINT width = 0;
    UINT height = 0;
    int tolerance = 0;  // largest difference allowed in any channel of any pixel, in levels of 255
    std::vector<D3DCOLOR> pixels;
    std::string error;  // why the scene could not be drawn ("" when it was)
};

// Draws every scene on `device`.
std::vector<ScenePixels> renderDeviceScenes(IDirect3DDevice9* device);

void writeScenes(std::ostream& out, const std::vector<ScenePixels>& scenes);
// False when the text is not a scene file.
bool readScenes(std::istream& in, std::vector<ScenePixels>& scenes);

// The differences between a scene drawn on two devices beyond the scene's tolerance, one line
// per pixel, at most `limit` lines ("(3, 4): 0xFF102030 against 0xFF102040").
std::vector<std::string> sceneDifferences(const ScenePixels& expected, const ScenePixels& actual, std::size_t limit = 10);
// The largest channel difference over the whole scene.
int largestDifference(const ScenePixels& expected, const ScenePixels& actual);

}  // namespace trevik::test

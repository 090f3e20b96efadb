// libFuzzer target: the atlas HUD layout for any HudValues record (non-finite floats and
// out-of-range counts included, as stale game records may give), any viewport the device can
// report (0 to 16384 pixels a side) and any HUD scale the settings allow, with and without the
// statistics. Every quad must be finite, with a non-negative size; anything else is a defect.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/settings_keys.h"
#include "hud/orsa_hud.h"
#include "lithtech_fuzzing.h"

namespace {

// The HudScale key's range, as loadSettings clamps it.
void hudScaleRange(float& min, float& max) {
    for (const trevik::SettingKey& key : trevik::settingKeys())
        if (std::wcscmp(key.name, L"HudScale") == 0) {
            min = key.min;
            max = key.max;
            return;
        }
    __builtin_trap();
}

bool finite(float value) { return std::isfinite(value); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    trevik::fuzz::writeSeedsIfAsked(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout of an input: width and height (uint16 each), the scale's position in its range
    // (uint16), the flags byte, then the HudValues record's bytes (missing bytes zero).
    if (size < 7) return 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t scaleStep = 0;
    std::memcpy(&width, data, 2);
    std::memcpy(&height, data + 2, 2);
    std::memcpy(&scaleStep, data + 4, 2);
    const bool showStats = (data[6] & 1) != 0;
    trevik::HudValues values{};
    std::memcpy(&values, data + 7, std::min(size - 7, sizeof values));

    float minScale = 0;
    float maxScale = 0;
    hudScaleRange(minScale, maxScale);
    const float setting = minScale + (maxScale - minScale) * static_cast<float>(scaleStep) / 65535.0f;
    const std::vector<trevik::OrsaHudQuad> quads =
        trevik::buildOrsaHud(static_cast<float>(width % 16385), static_cast<float>(height % 16385), 1.1f * setting,
                             showStats, values);
    for (const trevik::OrsaHudQuad& quad : quads)
        if (!finite(quad.x) || !finite(quad.y) || !finite(quad.width) || !finite(quad.height) || quad.width < 0 ||
            quad.height < 0 || quad.srcW < 0 || quad.srcH < 0)
            __builtin_trap();
    return 0;
}

#pragma once
// A software device per test, checked at the end: every object the code under test made is
// released again and the device is referenced by the test alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/platform/sim_device.h"

namespace trevik::test {

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class OnSimDevice : public testing::Test {
protected:
    void SetUp() override { device = sim::SimDevice::create(options()); }
    void TearDown() override {
        EXPECT_EQ(joinLines(device->liveObjects()), "");
        EXPECT_EQ(device->deviceReferences(), 1u);
        sim::SimDevice::destroy(device);
    }
    virtual sim::SimDeviceOptions options() const { return {.width = 64, .height = 48}; }

    sim::SimDevice* device = nullptr;
};

}  // namespace trevik::test

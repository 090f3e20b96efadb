// The game's device as the plug-in takes it from the game's accessor: the 32-bit value the
// simulated game hands out names the software device, stably, and names nothing else.

#include <gtest/gtest.h>

#include "game/game_device.h"
#include "platform/linux/sim_objects.h"
#include "sim/game_camera.h"
#include "sim/game_process.h"

namespace trevik {
namespace {

TEST(GameDevice, TheAccessorsValueNamesTheAttachedDeviceOnly) {
    game::startGame();
    EXPECT_EQ(currentGameDevice(), nullptr) << "no device attached";
    int deviceStandIn = 0;
    game::setGameDevice(&deviceStandIn);
    EXPECT_EQ(static_cast<void*>(currentGameDevice()), &deviceStandIn);
    const HostAddress handedOut = sim::addressOfObject(&deviceStandIn);
    EXPECT_EQ(sim::addressOfObject(&deviceStandIn), handedOut) << "one address per object";
    EXPECT_EQ(direct3dDeviceAt(handedOut + 0x10), nullptr);
    EXPECT_EQ(direct3dDeviceAt(0), nullptr);
}

}  // namespace
}  // namespace trevik

// The simulated game's frame reaches every routine the plug-in may take over through its call
// instruction or table entry, so that a patch, and only a patch, routes the game elsewhere; and the
// render routine draws a picture on the game's device.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "hooks/code_patching.h"
#include "game/game_interface.h"
#include "platform/linux/sim_objects.h"
#include "sim/game_camera.h"
#include "sim/game_image.h"
#include "sim/game_movement.h"
#include "sim/game_process.h"
#include "sim/game_render.h"
#include "sim/game_world.h"
#include "support/platform_device.h"
#include "support/sim_game.h"

namespace trevik {
namespace {

using test::GameScenario;

int reached = 0;

void plain() { ++reached; }
void VELMAR_THISCALL member(HostAddress) { ++reached; }
HostAddress camera(HostAddress receiver) {
    ++reached;
    return receiver;
}
void ammo(HostAddress, std::int32_t, std::int32_t, float) { ++reached; }
bool VELMAR_THISCALL fire(HostAddress, HostAddress, const Vec3*, const Vec3*, HostAddress, const Vec3*, const Vec3*) {
    ++reached;
    return false;
}
bool VELMAR_THISCALL task(HostAddress, HostAddress) {
    ++reached;
    return false;
}
HostAddress probe(HostAddress, HostAddress, HostAddress, HostAddress, std::uint8_t) {
    ++reached;
    return 0;
}

// The code address of a stand-in, given out again in each fresh process.
struct Site {
    const char* name;
    HostAddress site;
    HostAddress (*code)();
};

TEST(GameFrame, EachCallThePluginMayTakeOverRunsThroughItsInstruction) {
    const std::vector<Site> sites = {
        {"main loop", game::mainLoopCallSite, [] { return hostAddressOf(&plain); }},
        {"HUD pass", game::hudPassCallSite, [] { return hostAddressOf(&plain); }},
        {"fonts", game::drawFontsCallSite, [] { return hostAddressOf(&plain); }},
        {"pad update", game::padUpdateCallSite, [] { return hostAddressOf(&plain); }},
        {"effects pass", game::effectsPassCallSite, [] { return hostAddressOf(&plain); }},
        {"HUD background", game::hudBackgroundCallSite, [] { return hostAddressOf(&plain); }},
        {"camera pass end", game::cameraPassEndCallSite, [] { return hostAddressOf(&camera); }},
        {"crosshairs", game::crossHairsCallSite, [] { return hostAddressOf(&plain); }},
        {"radar", game::radarCallSite, [] { return hostAddressOf(&plain); }},
        {"player info", game::playerInfoCallSite, [] { return hostAddressOf(&plain); }},
        {"ammunition", game::ammoCallSite, [] { return hostAddressOf(&ammo); }},
        {"wanted level", game::wantedLevelCallSite, [] { return hostAddressOf(&plain); }},
        {"firing", game::firingCallSites[0], [] { return hostAddressOf(&fire); }},
        {"climb probe in the air", game::climbProbeAirborneSite, [] { return hostAddressOf(&probe); }},
    };
    for (const Site& each : sites) {
        SCOPED_TRACE(each.name);
        GameScenario game;
        game.equip(31, 90);
        game.holdFire(true);
        game::setOnFoot(game.player(), false);
        ASSERT_TRUE(redirectCall(each.site, each.code()));
        reached = 0;
        game.step();
        EXPECT_EQ(reached, 1);
    }

    // The RenderWare shutdown's call runs once, when the game exits, never in a frame nor for a
    // device reset.
    GameScenario game;
    ASSERT_TRUE(redirectCall(game::shutdownCallSite, hostAddressOf(&plain)));
    reached = 0;
    game::requestDeviceReset();
    game.step();
    EXPECT_EQ(reached, 0);
    game::shutDownRenderWare();
    EXPECT_EQ(reached, 1);
}

TEST(GameFrame, TheTablesEntriesRunTheCharactersControlAndTasks) {
    const game::MethodTable tables[] = {game::pedControlTable, game::jumpTaskTable, game::climbTaskTable};
    for (const game::MethodTable& table : tables) {
        GameScenario game;
        if (table.table == game::jumpTaskTable.table) game::giveTask(game.player(), game::jumpTaskType);
        if (table.table == game::climbTaskTable.table) game::giveTask(game.player(), game::climbTaskType);
        const HostAddress code = table.table == game::pedControlTable.table ? hostAddressOf(&member)
                                                                            : hostAddressOf(&task);
        const HostAddress entry = table.table + table.hookedIndex * 4;
        ASSERT_TRUE(swapSlot(entry, table.routine, code));
        reached = 0;
        game.step();
        EXPECT_EQ(reached, 1) << std::hex << table.table;
    }
}

TEST(GameFrame, WithoutACallInstructionTheGameStillReachesItsRoutine) {
    game::ImageOptions options;
    options.noCall = {game::mainLoopCallSite, game::hudPassCallSite};
    game::startGame(options);
    game::createPlayer();
    game::runFrame(16);
    EXPECT_EQ(callTargetAt(game::mainLoopCallSite), 0u);
    EXPECT_TRUE(game::hudDrawn().playerInfo);  // the HUD routine ran without its call
    EXPECT_EQ(callTargetAt(game::hudPassCallSite), 0u);
}

TEST(GameFrame, TheRenderRoutineDrawsSkyGroundBoxesAndTheHud) {
    GameScenario game;
    game.equip(31, 90);
    game::drawGamePicture(true);
    test::PlatformDeviceOptions options;
    options.width = 160;
    options.height = 120;
    test::PlatformDevice device(options);
    ASSERT_TRUE(device) << device.error();
    game::setGameDevice(device.get());
    game::addWall({-2.0f, 6.0f, 0.0f}, {2.0f, 7.0f, 3.0f});
    const sim::SimDevice::Snapshot before = device.sim().snapshot();
    game.step();
    EXPECT_EQ(game::framesPresented(), 1u);
    // The game's drawing puts back every state it sets, so a state left changed around a hook is
    // the plug-in's.
    EXPECT_EQ(device.sim().differences(before, device.sim().snapshot()), std::vector<std::string>{});
    const game::HudDrawn& hud = game::hudDrawn();
    EXPECT_TRUE(hud.playerInfo && hud.ammo && hud.wantedLevel && hud.radar);
    EXPECT_FALSE(hud.crossHairs);  // only while aiming over the shoulder

    std::vector<D3DCOLOR> pixels;
    ASSERT_TRUE(test::readRenderTarget(device.get(), device.sim().backBuffer(), pixels));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 160 + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(80, 2), 0x6E9ED2u);          // sky at the top
    EXPECT_EQ(at(20, 70), 0x5A6E3Eu);         // ground below the horizon, beside the wall
    EXPECT_EQ(at(80, 60), 0x9A968Cu);         // the wall ahead of the camera
    std::set<D3DCOLOR> colours(pixels.begin(), pixels.end());
    EXPECT_GE(colours.size(), 6u);            // and the HUD's parts over it
    EXPECT_EQ(at(31, 102), 0x4E664Au);        // the radar's map, centred 87 by 66 units from the corner
    EXPECT_NE(at(81, 48), 0xFFFFFFu);         // no crosshair outside an aim

    // Aiming the M4 over the shoulder: the crosshair's circle around 0.53 and 0.4 of the screen.
    game::setCameraMode(std::uint16_t{53});
    game.step();
    EXPECT_TRUE(game::hudDrawn().crossHairs);
    ASSERT_TRUE(test::readRenderTarget(device.get(), device.sim().backBuffer(), pixels));
    EXPECT_EQ(at(81, 48), 0xFFFFFFu);
    EXPECT_NE(at(85, 48), 0xFFFFFFu);         // and nothing in its middle
    game::setCameraMode(std::uint16_t{4});

    // A lost device draws nothing; once it can be reset, the game resets it and draws again.
    device.sim().setCooperativeLevel(D3DERR_DEVICELOST);
    game.step();
    EXPECT_EQ(game::framesPresented(), 2u);
    device.sim().setCooperativeLevel(D3DERR_DEVICENOTRESET);
    game.step();
    EXPECT_EQ(game::deviceResets(), 1u);
    EXPECT_EQ(game::framesPresented(), 3u);
    game::setGameDevice(nullptr);
    EXPECT_EQ(device.finish(), "");
}

}  // namespace
}  // namespace trevik

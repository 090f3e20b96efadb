// The simulated game's edge to its host, the same in both: routines it provides are callable at
// their addresses with the game's conventions (on Win32 as native code: a jump at the address into
// a cdecl or thiscall thunk), its calls reach what was written over a call site or table entry with
// the convention of the routine meant there, and its records lie at the same fixed heap addresses.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host_process.h"
#include "sim/game_code.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

// Routines of a scratch module, away from any test executable's own image.
constexpr HostAddress subtractAt = 0x1F000010;
constexpr HostAddress scaleAt = 0x1F000020;
constexpr HostAddress plainUsualAt = 0x1F000040;
constexpr HostAddress memberUsualAt = 0x1F000050;

constexpr HostRoutine<std::int32_t(std::int32_t, std::int32_t)> subtract{subtractAt};
constexpr HostMethod<float(HostAddress, float)> scale{scaleAt};

// The plug-in's replacement functions, with the conventions of the routines they stand in for.
std::int32_t plainHook(HostAddress receiver, std::int32_t value) { return static_cast<std::int32_t>(receiver) * 10 + value; }
std::int32_t VELMAR_THISCALL memberHook(HostAddress receiver, std::int32_t value) {
    return static_cast<std::int32_t>(receiver) * 100 + value;
}

int pluginCallsEntered = 0;
void countPluginCall(HostAddress, bool entering) { pluginCallsEntered += entering ? 1 : 0; }

class GameEdge : public testing::Test {
protected:
    void SetUp() override { startFresh(); }
    void TearDown() override {
        observePluginCalls(nullptr);
        startFresh();
    }
    static void startFresh() {
        resetProcess();
        resetHeap();
        clearGameLog();
    }
};

TEST_F(GameEdge, ProvidedRoutinesAreCallableAtTheirAddressesWithTheirConventions) {
    provide(subtract, "subtract", [](std::int32_t a, std::int32_t b) { return a - b; });
    provide(scale, "scale", [](HostAddress receiver, float factor) { return static_cast<float>(receiver) * factor; });

    // Argument order, the receiver in its register and a float result all survive the native call.
    EXPECT_EQ(subtract(50, 8), 42);
    EXPECT_EQ(scale(0x40, 1.5f), 96.0f);
    ASSERT_EQ(gameCalls().size(), 2u);
    EXPECT_EQ(gameCalls()[0].routine, subtractAt);
    EXPECT_EQ(gameCalls()[0].arguments, (std::vector<double>{50, 8}));
    EXPECT_EQ(gameCalls()[0].result, 42);
    EXPECT_EQ(gameCalls()[1].name, "scale");
    EXPECT_EQ(gameCalls()[1].arguments, (std::vector<double>{0x40, 1.5}));

    // Provided again, the routine at the address is the new one.
    provide(subtract, "subtract", [](std::int32_t a, std::int32_t b) { return b - a; });
    EXPECT_EQ(subtract(50, 8), -42);
}

TEST_F(GameEdge, TheGameReachesWhatIsWrittenOverItsCallSitesAndTableEntries) {
    using Signature = std::int32_t(HostAddress, std::int32_t);
    defineRoutine<Signature>(plainUsualAt, CallConvention::plain, [](HostAddress, std::int32_t) { return -1; });
    defineRoutine<Signature>(memberUsualAt, CallConvention::member, [](HostAddress, std::int32_t) { return -2; });
    observePluginCalls(countPluginCall);
    pluginCallsEntered = 0;

    const HostAddress site = allocateRecord(0x10);
    const auto writeCall = [&](HostAddress target) {
        pokeGame<std::uint8_t>(site, 0xE8);
        pokeGame<std::int32_t>(site + 1, static_cast<std::int32_t>(target - site - 5));
    };
    struct Case {
        HostAddress usual;
        HostAddress hook;
        std::int32_t usualResult;
        std::int32_t hookResult;
    };
    const Case cases[] = {
        {plainUsualAt, hostAddressOf(&plainHook), -1, 7 * 10 + 3},
        {memberUsualAt, hostAddressOf(&memberHook), -2, 7 * 100 + 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(hexAddress(test.usual));
        pokeGame<std::uint8_t>(site, 0x90);  // no relative call: the game reaches its routine anyway
        EXPECT_EQ(callAt<std::int32_t>(site, test.usual, HostAddress{7}, std::int32_t{3}), test.usualResult);
        writeCall(test.usual);
        EXPECT_EQ(callAt<std::int32_t>(site, test.usual, HostAddress{7}, std::int32_t{3}), test.usualResult);
        writeCall(test.hook);
        EXPECT_EQ(callAt<std::int32_t>(site, test.usual, HostAddress{7}, std::int32_t{3}), test.hookResult);
    }
    EXPECT_EQ(pluginCallsEntered, 2);

    // A method table's entries are methods: the receiver goes in its register.
    const HostAddress table = allocateRecord(8);
    writeHost<HostAddress>(table, memberUsualAt);
    writeHost<HostAddress>(table + 4, hostAddressOf(&memberHook));
    EXPECT_EQ(callEntry<std::int32_t>(table, 0, HostAddress{5}, std::int32_t{1}), -2);
    EXPECT_EQ(callEntry<std::int32_t>(table, 1, HostAddress{5}, std::int32_t{1}), 501);
}

TEST_F(GameEdge, RecordsLieAtTheFixedHeapAddressesOnPagesOfTheirOwn) {
    const HostAddress first = allocateRecord(0x10);
    const HostAddress second = allocateRecord(0x1800);
    const HostAddress third = allocateRecord(0);
    EXPECT_EQ(first, 0x04000000u);
    EXPECT_EQ(second, 0x04001000u);
    EXPECT_EQ(third, 0x04003000u);
    EXPECT_EQ(readHost<std::uint32_t>(second + 0x17FC), 0u);
    writeHost<std::uint32_t>(second + 0x17FC, 0xDEADBEEF);
    EXPECT_EQ(readHost<std::uint32_t>(second + 0x17FC), 0xDEADBEEFu);

    protectRecord(second, 0x1800, true);
    EXPECT_TRUE(gameMemoryReadable(second, 0x1800));
    protectRecord(second, 0x1800, false);
    EXPECT_FALSE(gameMemoryReadable(second + 0x1000, 4));
    freeRecord(first, 0x10);
    EXPECT_FALSE(gameMemoryReadable(first, 4));
    EXPECT_TRUE(gameMemoryReadable(third, 0x1000));
    EXPECT_FALSE(gameMemoryReadable(third + 0xFFE, 4));  // runs into the free pages beyond

    // A fresh process hands out the same addresses again, zero-filled.
    writeHost<std::uint32_t>(third, 0x12345678);
    resetProcess();
    resetHeap();
    allocateRecord(0x10);
    allocateRecord(0x1800);
    EXPECT_EQ(allocateRecord(4), third);
    EXPECT_EQ(readHost<std::uint32_t>(third), 0u);

    setMonotonicClock(10000);
    advanceMonotonicClock(16);
    EXPECT_EQ(monotonicClockMs(), 10016u);
}

#ifdef _WIN32
// In a real process a routine's jump goes only where the game's code may lie, never over a record
// of the game's heap, which the jump would corrupt; and the game calls no plug-in code where there
// is no code. Either fault ends the process, as a crash of the game does.
TEST_F(GameEdge, NoRoutineIsWrittenOverDataAndNoDataIsCalled) {
    const HostAddress record = allocateRecord(0x10);
    EXPECT_DEATH(defineRoutine<void()>(record, CallConvention::plain, [] {}), "other memory lies there");
    EXPECT_EQ(readHost<std::uint8_t>(record), 0u);

    pokeGame<std::uint8_t>(record, 0xE8);
    pokeGame<std::int32_t>(record + 1, static_cast<std::int32_t>(record + 8 - record - 5));
    EXPECT_DEATH(callAt<void>(record, plainUsualAt), "no code there");
}

// The callers of the stack check below, each a function of its own whose frame is addressed from
// ESP as the plug-in's compiled code mostly is (a frame kept in EBP tells nothing of the stack).
__attribute__((noinline, optimize("omit-frame-pointer"))) void callWithOneWordTooMany(HostAddress at) {
    HostMethod<void(HostAddress, std::int32_t)>{at}(0x100, 0);
}
__attribute__((noinline, optimize("omit-frame-pointer"))) std::int32_t callMemberAsCdecl(HostAddress at) {
    return HostRoutine<std::int32_t(HostAddress, std::int32_t)>{at}(0x100, 30);
}
__attribute__((noinline, optimize("omit-frame-pointer"))) void callAsDeclared(HostAddress flashAt, HostAddress skillAt) {
    HostMethod<void(HostAddress)>{flashAt}(0x100);
    if (HostMethod<std::int32_t(HostAddress, std::int32_t)>{skillAt}(0x100, 30) != 31) std::abort();
}

// A routine of the game's table removes exactly the game's bytes on return, and a caller that
// expects otherwise (a declaration with one stack word too many) is a crash of the game at that
// call, naming the routine; the right declaration and a plain routine called plainly pass.
TEST_F(GameEdge, ACallerExpectingOtherStackBytesThanTheGamesRoutineCrashesAtTheCall) {
    constexpr GameMethodEntry<void(HostAddress)> flash{0x1F000060, gameroutines::resetGunFlashAlpha.name,
                                                       gameroutines::resetGunFlashAlpha.popped};
    constexpr GameMethodEntry<std::int32_t(HostAddress, std::int32_t)> skill{0x1F000070, "CPed::GetWeaponSkill", 4};
    int resets = 0;
    provide(flash, "stop-firing", [&resets](HostAddress) { ++resets; });
    provide(skill, "weapon-skill", [](HostAddress, std::int32_t type) { return type + 1; });

    callAsDeclared(flash.address, skill.address);
    EXPECT_EQ(resets, 1);

    EXPECT_DEATH(callWithOneWordTooMany(flash.address),
                 "the call of 0x1F000060 CPed::ResetGunFlashAlpha .* expects the routine to remove 4 bytes of "
                 "arguments, the game's removes 0: the caller's stack pointer is off by 4 bytes");
    EXPECT_DEATH(callMemberAsCdecl(skill.address), "0x1F000070 CPed::GetWeaponSkill .* remove 0 bytes .* removes 4");
}
#endif

}  // namespace
}  // namespace trevik::game

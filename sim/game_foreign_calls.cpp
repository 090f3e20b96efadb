#include "sim/game_foreign_calls.h"

#include <array>

#include "game/game_routines.h"
#include "sim/game_image.h"
#include "sim/game_platform.h"
#include "sim/game_process.h"
#include "sim/game_render.h"

namespace trevik::game {
namespace {

std::array<ForeignCallCounts, std::size(foreignCallSites)>& counts() {
    static std::array<ForeignCallCounts, std::size(foreignCallSites)> instance = [] {
        std::array<ForeignCallCounts, std::size(foreignCallSites)> fresh{};
        for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i].site = foreignCallSites[i];
        return fresh;
    }();
    return instance;
}

// Null for a site outside the four listed, so the counting functions silently ignore such a site.
ForeignCallCounts* countsOf(HostAddress site) {
    for (ForeignCallCounts& each : counts())
        if (each.site == site) return &each;
    return nullptr;
}

void otherRan(HostAddress site) {
    if (ForeignCallCounts* each = countsOf(site)) ++each->other;
}

}  // namespace

// Bits 4 to 11 of the site pick the offset: 0x53E4FF gives 0x4F0, hence 0x1E0034F0. Two sites that
// agree in those bits would share an entry.
HostAddress foreignCallEntry(HostAddress site) { return foreignModuleBase + 0x3000 + (site & 0xFF0); }

void installForeignCalls() {
    // Keeps the site, since countsOf finds a record by it.
    for (ForeignCallCounts& each : counts()) each = ForeignCallCounts{each.site};
    // The offset stays below 0x1000, so this one page holds all four entries.
    mapOtherModuleCode(foreignCallEntry(0x53E4FF) & ~0xFFFu, 0x1000);
    // Each passes the call on with the arguments it came with, as such a module does.
    defineRoutine<void()>(foreignCallEntry(0x53E981), CallConvention::plain, [] {
        otherRan(0x53E981);
        gameFrameRoutine();
    });
    defineRoutine<void()>(foreignCallEntry(0x53E4FF), CallConvention::plain, [] {
        otherRan(0x53E4FF);
        hudRoutine();
    });
    defineRoutine<void()>(foreignCallEntry(0x53EBB1), CallConvention::plain, [] {
        otherRan(0x53EBB1);
        gameroutines::drawFonts.routine()();
    });
    defineRoutine<void()>(foreignCallEntry(0x53D910), CallConvention::plain, [] {
        otherRan(0x53D910);
        gameroutines::shutdownRenderWare.routine()();
    });
}

std::vector<ForeignCallCounts> takeForeignCallCounts() {
    // Copied before the reset below, which would otherwise wipe the counts being returned.
    std::vector<ForeignCallCounts> taken(counts().begin(), counts().end());
    for (ForeignCallCounts& each : counts()) each = ForeignCallCounts{each.site};
    return taken;
}

void noteCallMade(HostAddress site) {
    if (ForeignCallCounts* each = countsOf(site)) ++each->made;
}

void noteRoutineRun(HostAddress site) {
    if (ForeignCallCounts* each = countsOf(site)) ++each->routine;
}

}  // namespace trevik::game

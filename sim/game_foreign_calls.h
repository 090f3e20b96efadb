#pragma once
// Another module on the game's own call sites (--foreign-call): mods built on the game SDK redirect
// the very calls the plug-in patches (the frame at 0x53E981, the HUD at 0x53E4FF, the fonts call
// at 0x53EBB1, the RenderWare shutdown at 0x53D910) into their own function, which does its work
// and passes the call on to the game's routine. Such a function lies in the other module's code,
// one per site; the game counts, per site, the calls its code made there, the runs of the other
// module's function and the runs of its own routine.

#include <cstdint>
#include <vector>

#include "platform/host_process.h"

namespace trevik::game {

// The four sites another module can take over.
inline constexpr HostAddress foreignCallSites[] = {0x53E981, 0x53E4FF, 0x53EBB1, 0x53D910};

// The other module's function for the call at `site`.
HostAddress foreignCallEntry(HostAddress site);

struct ForeignCallCounts {
    HostAddress site = 0;
    std::uint64_t made = 0;     // the game's code ran the call instruction at the site
    std::uint64_t other = 0;    // the other module's function ran
    std::uint64_t routine = 0;  // the game's routine the call reaches ran
};

// Defines the other module's functions (each passes its call on to the game's routine).
void installForeignCalls();
// The counts of every site since the last take.
std::vector<ForeignCallCounts> takeForeignCallCounts();
// For the game's code: the call at `site` is made, the routine of `site` runs.
void noteCallMade(HostAddress site);
void noteRoutineRun(HostAddress site);

}  // namespace trevik::game

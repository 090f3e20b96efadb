#pragma once
// How the simulated game's code reaches its routines: through the call instructions and method-table
// entries of its image, exactly as the executable does. A call site's instruction is read each time
// (opcode and displacement), a table entry's pointer likewise, so whatever a patch wrote there is what
// runs: the game's own routine, or a plug-in function, called with the convention of the routine the
// game meant to call there. Where this image has no relative call at a site (an executable built
// differently), the game reaches the routine it always calls by another instruction, which no patch
// can take over.
//
// A call into the plug-in runs outside the game's own scope (what it asks and writes is the
// plug-in's), is reported to an observer (velmar-sim compares the device's state around it and
// counts its device calls), and an exception that leaves it is a crash of the game.

#include <cstdint>
#include <exception>
#include <string>

#include "platform/host_process.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"

namespace trevik::game {

// Told before (`entering` true) and after each call the game makes into plug-in code at `code`.
using PluginCallObserver = void (*)(HostAddress code, bool entering);
void observePluginCalls(PluginCallObserver observer);
void notifyPluginCall(HostAddress code, bool entering);

// What the call instruction at `site` reaches now; `usual` when the bytes there are no relative call.
inline HostAddress callTargetOf(HostAddress site, HostAddress usual) {
    if (peekGame<std::uint8_t>(site) != 0xE8) return usual;
    return site + 5 + static_cast<HostAddress>(peekGame<std::int32_t>(site + 1));
}

// Runs the code at `code` with the signature and convention of the routine the game meant to call
// there.
template <class R, class... A>
R runCode(HostAddress code, CallConvention convention, A... arguments) {
    if (const std::function<R(A...)>* routine = gameRoutineAt<R, A...>(code)) return (*routine)(arguments...);
    struct Notice {
        HostAddress code;
        explicit Notice(HostAddress at) : code(at) { notifyPluginCall(code, true); }
        ~Notice() { notifyPluginCall(code, false); }
    } notice(code);
    PluginScope plugin;
    try {
        return callPluginCode<R, A...>(code, convention, arguments...);
    } catch (const std::exception& error) {
        gameFault("an exception left the plug-in's code at " + hexAddress(code) + " into the game: " + error.what());
    }
}

// The call the game makes at `site` to its routine `usual`.
template <class R, class... A>
R callAt(HostAddress site, HostAddress usual, A... arguments) {
    return runCode<R, A...>(callTargetOf(site, usual), conventionOf(usual), arguments...);
}

// The call the game makes through entry `index` of the method table at `table`: a method.
template <class R, class... A>
R callEntry(HostAddress table, std::uint32_t index, A... arguments) {
    return runCode<R, A...>(peekGame<HostAddress>(table + index * 4), CallConvention::member, arguments...);
}

}  // namespace trevik::game

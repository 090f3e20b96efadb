#pragma once
// The game's code in the simulated platform: routines live in its routine registry by address, and
// the plug-in's functions have code addresses in the simulated plug-in module that the registry
// resolves back to the native function. Conventions play no part: every call is a C++ call.
// Included by sim/game_platform.h.

#include <functional>
#include <utility>

#include "platform/linux/sim_routines.h"

namespace trevik::game {

template <class Signature>
void defineRoutine(HostAddress at, CallConvention, std::function<Signature> body, GameIdentity = {}) {
    sim::registerRoutine<Signature>(at, std::move(body));
}

inline bool routineDefined(HostAddress at) { return sim::findRoutine(at) != nullptr; }

inline CallConvention conventionOf(HostAddress) { return CallConvention::plain; }

// A call to an address where nothing is registered, or with another signature, is a fault here,
// whoever's code it is.
template <class R, class... A>
const std::function<R(A...)>* gameRoutineAt(HostAddress code) {
    const std::function<R(A...)>& routine = sim::routineAt<R(A...)>(code);
    return sim::nativeFunctionAt(code) == nullptr ? &routine : nullptr;
}

template <class R, class... A>
R callPluginCode(HostAddress code, CallConvention, A... arguments) {
    return sim::routineAt<R(A...)>(code)(arguments...);
}

}  // namespace trevik::game

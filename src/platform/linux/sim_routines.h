#pragma once
// The simulated game's routines and the plug-in's replacement functions, by host address. The
// simulated game registers a routine with its exact signature; the plug-in calls it through
// HostRoutine or HostMethod. Calling with another signature is a fault.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/linux/sim_fault.h"

namespace trevik::sim {

struct RoutineSlot {
    const std::type_info* signature = nullptr;
    std::shared_ptr<void> function;  // a std::function of that signature
};

void bindRoutine(HostAddress at, const std::type_info& signature, std::shared_ptr<void> function);
void unbindRoutine(HostAddress at);
const RoutineSlot* findRoutine(HostAddress at);
std::string signatureName(const std::type_info& signature);

// Registers `function` as the code at `at` (a game routine, or a stand-in that a test provides).
template <class Signature>
void registerRoutine(HostAddress at, std::function<Signature> function) {
    bindRoutine(at, typeid(Signature), std::make_shared<std::function<Signature>>(std::move(function)));
}

// The code at `at`, which must have been registered with exactly `Signature`.
template <class Signature>
const std::function<Signature>& routineAt(HostAddress at) {
    const RoutineSlot* slot = findRoutine(at);
    if (slot == nullptr) fault("call to " + hex(at) + ": no simulated routine there");
    if (*slot->signature != typeid(Signature))
        fault("call to " + hex(at) + " as " + signatureName(typeid(Signature)) + ", but it was registered as " +
              signatureName(*slot->signature));
    return *static_cast<const std::function<Signature>*>(slot->function.get());
}

// Gives a native function of the plug-in a code address in the simulated plug-in module, once,
// and registers it there so that the simulated game can call it like any routine.
HostAddress codeAddressOf(const std::type_info& signature, const void* identity,
                          const std::function<std::shared_ptr<void>()>& makeFunction);

// The native function behind a code address of the plug-in module, or null.
const void* nativeFunctionAt(HostAddress at);

}  // namespace trevik::sim

namespace trevik {

template <class R, class... A>
struct HostRoutine<R(A...)> {
    HostAddress address;

    R operator()(A... arguments) const { return sim::routineAt<R(A...)>(address)(arguments...); }
};

// The first parameter is the receiver (thiscall on the real game).
template <class R, class Receiver, class... A>
struct HostMethod<R(Receiver, A...)> {
    HostAddress address;

    R operator()(Receiver receiver, A... arguments) const {
        return sim::routineAt<R(Receiver, A...)>(address)(receiver, arguments...);
    }
};

template <class R, class... A>
HostAddress hostAddressOf(R (*function)(A...)) {
    return sim::codeAddressOf(typeid(R(A...)), reinterpret_cast<const void*>(function), [function] {
        return std::static_pointer_cast<void>(std::make_shared<std::function<R(A...)>>(function));
    });
}

}  // namespace trevik

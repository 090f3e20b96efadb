/*
 * Keeps the table that ties simulated code addresses to host functions. bindRoutine fills an
 * address the caller chooses, while codeAddressOf hands a native function the next free address in
 * the plug-in module and binds it there. Both work on one shared registry, which resetRoutines
 * empties.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <map>

#include "platform/host_process.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_routines.h"

namespace trevik::sim {
namespace {

// The simulated plug-in module: where the plug-in's own functions get their code addresses.
constexpr HostAddress pluginModuleBase = 0x10000000;
constexpr std::uint32_t pluginModuleSize = 0x100000;
constexpr std::uint32_t pluginFunctionStride = 0x10;

struct Registry {
    std::map<HostAddress, RoutineSlot> routines;
    std::map<const void*, HostAddress> nativeAddresses;
    std::map<HostAddress, const void*> nativeFunctions;
    HostAddress nextPluginAddress = pluginModuleBase;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void bindRoutine(HostAddress at, const std::type_info& signature, std::shared_ptr<void> function) {
    registry().routines[at] = RoutineSlot{&signature, std::move(function)};
}

void unbindRoutine(HostAddress at) { registry().routines.erase(at); }

// The pointer leads into the map, so it holds until this address is unbound or the registry is
// reset. Binding the address again changes the slot it points to.
const RoutineSlot* findRoutine(HostAddress at) {
    const auto found = registry().routines.find(at);
    return found == registry().routines.end() ? nullptr : &found->second;
}

std::string signatureName(const std::type_info& signature) {
    int status = 0;
    char* readable = abi::__cxa_demangle(signature.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : signature.name();
    // The demangler allocates its result with malloc, so it is freed here, after the copy into
    // name; freeing null does nothing.
    std::free(readable);
    return name;
}

// The same identity gets the same address again, and makeFunction runs only for an identity not
// yet known.
HostAddress codeAddressOf(const std::type_info& signature, const void* identity,
                          const std::function<std::shared_ptr<void>()>& makeFunction) {
    Registry& state = registry();
    if (const auto known = state.nativeAddresses.find(identity); known != state.nativeAddresses.end())
        return known->second;
    if (state.nextPluginAddress == pluginModuleBase)
        mapRegion(pluginModuleBase, pluginModuleSize, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE);
    // Addresses go 0x10000000, 0x10000010 and so on, so the module holds 0x100000 / 0x10 = 65536
    // functions.
    if (state.nextPluginAddress >= pluginModuleBase + pluginModuleSize)
        fault("the simulated plug-in module has no room for another function");
    const HostAddress address = state.nextPluginAddress;
    state.nextPluginAddress += pluginFunctionStride;
    state.nativeAddresses[identity] = address;
    state.nativeFunctions[address] = identity;
    bindRoutine(address, signature, makeFunction());
    return address;
}

const void* nativeFunctionAt(HostAddress at) {
    const auto found = registry().nativeFunctions.find(at);
    return found == registry().nativeFunctions.end() ? nullptr : found->second;
}

void resetRoutines() { registry() = Registry{}; }

}  // namespace trevik::sim

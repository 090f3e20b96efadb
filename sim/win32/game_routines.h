#pragma once
// The game's code in a real 32-bit Windows process laid out like the game: a routine defined at an
// address is a 5-byte relative jump written there into a native thunk of exactly the routine's
// signature and convention (cdecl, or thiscall with the receiver in ECX), which runs the routine's
// body. So the plug-in calls the game's routines at their addresses as native code, as in the game.
// The game's own calls read the call instruction or table entry each time: a target that is a
// defined routine runs its body directly; any other target is the plug-in's code (a hook it wrote
// there) and is called natively with the convention of the routine the game meant to call.
// Included by sim/game_platform.h.

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

namespace trevik::game {

// Thunks per signature: more routines of one signature than this is a fault of the setup. The
// character-control table alone holds 26 methods of one signature.
inline constexpr std::size_t thunkSlots = 64;

struct RoutineEntry {
    const std::type_info* signature = nullptr;
    CallConvention convention = CallConvention::plain;
    std::shared_ptr<void> body;                  // a std::function of that signature
    void (*release)(std::size_t slot) = nullptr;  // gives the thunk back
    std::size_t slot = 0;
};

// Records the routine at `at` (replacing one there) and writes the jump into `thunk` at `at`,
// committing executable memory there first where none is (another module's code outside the image).
void bindRoutine(HostAddress at, RoutineEntry entry, const void* thunk);
const RoutineEntry* findRoutine(HostAddress at);
[[noreturn]] void signatureFault(HostAddress at, const std::type_info& called, const std::type_info& defined);
// Faults (a crash of the game) unless the code that called the routine at `at` from
// `returnAddress` expects it to remove exactly `popped` bytes of arguments, as its unwind table
// tells where the call returns. Code without an unwind table, or whose frame is kept in EBP, is
// not judged.
void checkCallerStack(HostAddress at, const char* name, std::uint32_t popped, const void* returnAddress);
std::string signatureName(const std::type_info& signature);
// Faults unless `code` lies in committed executable memory.
void requireCode(HostAddress code);

template <class R, class... A>
struct RoutineThunks {
    using Body = std::function<R(A...)>;
    static inline std::array<const Body*, thunkSlots> bodies{};
    static inline std::array<HostAddress, thunkSlots> addresses{};
    static inline std::array<const char*, thunkSlots> names{};
    // A thiscall thunk removes its stack arguments (all but the receiver), a cdecl one none.
    static constexpr std::uint32_t memberPops = (0u + ... + gameStackSlot<A>()) -
                                                (sizeof...(A) > 0 ? gameStackSlot<std::tuple_element_t<0, std::tuple<A..., int>>>() : 0u);
    static inline std::array<std::uint32_t, thunkSlots> pops{};

    // An exception must never unwind through the plug-in's frames that called the routine.
    static R run(std::size_t slot, A... arguments) {
        const Body* body = bodies[slot];
        if (body == nullptr) gameFault("call to " + hexAddress(addresses[slot]) + ": no routine there any more");
        try {
            return (*body)(arguments...);
        } catch (const std::exception& error) {
            gameFault("an exception left the game's routine at " + hexAddress(addresses[slot]) + ": " + error.what());
        } catch (...) {
            gameFault("an exception left the game's routine at " + hexAddress(addresses[slot]));
        }
    }

    template <std::size_t slot>
    static R __attribute__((cdecl, noinline)) plainEntry(A... arguments) {
        checkCallerStack(addresses[slot], names[slot], pops[slot], __builtin_return_address(0));
        return run(slot, arguments...);
    }
    template <std::size_t slot>
    static R __attribute__((thiscall, noinline)) memberEntry(A... arguments) {
        checkCallerStack(addresses[slot], names[slot], pops[slot], __builtin_return_address(0));
        return run(slot, arguments...);
    }

    template <std::size_t... slots>
    static const void* entry(std::size_t slot, CallConvention convention, std::index_sequence<slots...>) {
        if (convention == CallConvention::member) {
            if constexpr (sizeof...(A) > 0) {
                using Entry = R(__attribute__((thiscall)) *)(A...);
                static constexpr Entry entries[] = {&memberEntry<slots>...};
                return reinterpret_cast<const void*>(entries[slot]);
            } else {
                gameFault("a method needs a receiver: " + signatureName(typeid(R(A...))));
            }
        }
        using Entry = R(__attribute__((cdecl)) *)(A...);
        static constexpr Entry entries[] = {&plainEntry<slots>...};
        return reinterpret_cast<const void*>(entries[slot]);
    }

    static void release(std::size_t slot) { bodies[slot] = nullptr; }

    static void define(HostAddress at, CallConvention convention, Body body, GameIdentity identity) {
        const std::uint32_t popped = convention == CallConvention::member ? memberPops : 0;
        if (identity.name != nullptr && identity.popped != popped)
            gameFault("the thunk of " + hexAddress(at) + " " + identity.name + " would remove " +
                      std::to_string(popped) + " bytes, the game's routine removes " + std::to_string(identity.popped));
        std::size_t slot = 0;
        while (slot < thunkSlots && bodies[slot] != nullptr) ++slot;
        if (slot == thunkSlots)
            gameFault("no thunk left for the routine at " + hexAddress(at) + " of " + signatureName(typeid(R(A...))));
        auto stored = std::make_shared<Body>(std::move(body));
        bodies[slot] = stored.get();
        addresses[slot] = at;
        names[slot] = identity.name;
        pops[slot] = popped;
        bindRoutine(at, RoutineEntry{&typeid(R(A...)), convention, std::move(stored), &release, slot},
                    entry(slot, convention, std::make_index_sequence<thunkSlots>()));
    }
};

template <class Signature>
struct RoutineThunksOf;
template <class R, class... A>
struct RoutineThunksOf<R(A...)> {
    using Type = RoutineThunks<R, A...>;
};

template <class Signature>
void defineRoutine(HostAddress at, CallConvention convention, std::function<Signature> body, GameIdentity identity = {}) {
    RoutineThunksOf<Signature>::Type::define(at, convention, std::move(body), identity);
}

inline bool routineDefined(HostAddress at) { return findRoutine(at) != nullptr; }

inline CallConvention conventionOf(HostAddress at) {
    const RoutineEntry* entry = findRoutine(at);
    return entry != nullptr ? entry->convention : CallConvention::plain;
}

template <class R, class... A>
const std::function<R(A...)>* gameRoutineAt(HostAddress code) {
    const RoutineEntry* entry = findRoutine(code);
    if (entry == nullptr) return nullptr;
    if (*entry->signature != typeid(R(A...))) signatureFault(code, typeid(R(A...)), *entry->signature);
    return static_cast<const std::function<R(A...)>*>(entry->body.get());
}

template <class R, class... A>
R callPluginCode(HostAddress code, CallConvention convention, A... arguments) {
    requireCode(code);
    if (convention == CallConvention::member) {
        if constexpr (sizeof...(A) > 0) {
            return HostMethod<R(A...)>{code}(arguments...);
        } else {
            gameFault("a method needs a receiver: " + signatureName(typeid(R(A...))));
        }
    }
    return HostRoutine<R(A...)>{code}(arguments...);
}

}  // namespace trevik::game

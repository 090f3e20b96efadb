#pragma once
// The simulated game's edge to the platform: where its records live, how its routines are made
// callable at their addresses, and the process around it (clock, native objects, faults).
// Everything else in the simulated game is written against HostAddress, readHost and writeHost
// and the few operations below, so that the same behaviour runs in both hosts: the simulated
// platform of the Linux build (sim/linux/) and a real 32-bit Windows process laid out like the game
// (sim/win32/), where the plug-in calls the routines at their addresses as native code.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "game/game_interface.h"
#include "platform/d3d9_api.h"
#include "platform/host_process.h"
#include "sim/game_log.h"

namespace trevik::game {

// Makes [base, base + size) (page-aligned) zero-filled read-write memory of the game's image: its
// globals. Committed anew in the simulation; in a real process the executable's own section.
void mapGlobals(HostAddress base, std::uint32_t size);

// A new zero-filled read-write record on the game's heap, on pages of its own (so that it can be
// freed alone): the character, pad, camera and weapon-info records live there.
HostAddress allocateRecord(std::uint32_t size);
// Frees a record allocated above: its pages become inaccessible, as the game's freed memory is to
// the plug-in (a pointer kept to it is stale).
void freeRecord(HostAddress record, std::uint32_t size);
// Makes a record's pages inaccessible or read-only without freeing them.
void protectRecord(HostAddress record, std::uint32_t size, bool readableOnly);

void resetHeap();

// The host's side of the heap: pages committed read-write and zero-filled, released (inaccessible
// from then on), or made inaccessible or read-only; `at` and `size` are page-aligned.
inline constexpr std::uint32_t gamePageSize = 0x1000;
void commitHeapPages(HostAddress at, std::uint32_t size);
void releaseHeapPages(HostAddress at, std::uint32_t size);
void protectHeapPages(HostAddress at, std::uint32_t size, bool readableOnly);

// ---------------------------------------------------------------------------------------------
// The game's image and raw memory.

// Makes [base, base + size) (page-aligned) memory of the game's image at 0x400000, zero-filled and
// read-only or execute-read: mapped anew in the simulation; in a real process the executable's own
// section, which must already be there.
void mapImageSection(HostAddress base, std::uint32_t size, bool executable);
// Whether the image's header is the game's to write: in a real process it is the linker's.
bool imageHeaderWritable();
// Maps another program's read-only image at `base`, for a game loaded into another program, and
// makes VirtualProtect fail at `at` below: the simulation's variants (in a real process the
// stand-in shows them to the plug-in through its imports).
void mapOtherProgram(HostAddress base, std::uint32_t size);
// Code of another module loaded into the game before the plug-in, at [base, base + size).
void mapOtherModuleCode(HostAddress base, std::uint32_t size);
// What GetModuleHandleW(nullptr) answers: the main module's base.
void setMainModule(HostAddress base);
// From now on VirtualProtect fails for any range that holds `at`.
void failProtectionAt(HostAddress at);

// Raw access for the game's own setup: ignores protection, but the pages must be committed.
void pokeGameBytes(HostAddress at, const void* in, std::uint32_t size);
void peekGameBytes(HostAddress at, void* out, std::uint32_t size);
template <class T>
void pokeGame(HostAddress at, T value) {
    pokeGameBytes(at, &value, sizeof(T));
}
template <class T>
T peekGame(HostAddress at) {
    T value;
    peekGameBytes(at, &value, sizeof(T));
    return value;
}
// True when every byte of [at, at + size) is committed and readable without a guard.
bool gameMemoryReadable(HostAddress at, std::uint32_t size);

// ---------------------------------------------------------------------------------------------
// The process around the game: a fresh process, the monotonic clock the plug-in reads, native
// objects handed out as 32-bit pointers, and faults of the code under test.

void resetProcess();
void setMonotonicClock(std::uint64_t ms);
void advanceMonotonicClock(std::uint64_t ms);
// The monotonic clock the plug-in reads, in milliseconds (what the two above set).
std::uint64_t monotonicClockMs();
// The 32-bit address the game hands out for a native object (its Direct3D device); 0 for null.
HostAddress nativeObjectAddress(void* object);
// The native object behind such an address; null for 0.
void* nativeObject(HostAddress at);
// The presentation `device` was created with, for the game's reset to give it back unchanged; false
// where the device cannot tell (the software device has no swap chain to ask).
bool devicePresentation(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS& parameters);
// What the game does with a write observer: every plug-in write is reported to `observer`. Real
// memory reports nothing: in a real process the observer is never told.
void observeWrites(void (*observer)(HostAddress at, const void* bytes, std::uint32_t size));
// A fault of the code under test: the simulation's fault handler; a real process prints it as a
// crash of the game and ends.
[[noreturn]] void gameFault(const std::string& message);
std::string hexAddress(HostAddress at);

// ---------------------------------------------------------------------------------------------
// The game's code: routines defined at their addresses, with the calling convention of their
// constant in the game interface. The host's header (included below) gives
//   defineRoutine<Signature>(at, convention, body)   the code at `at` runs `body`;
//   routineDefined(at)                                whether the game has a routine at `at`;
//   conventionOf(at)                                  how the routine at `at` is called;
//   gameRoutineAt<R, A...>(code)                      the game's routine at `code`, or null where
//                                                     the code is the plug-in's;
//   callPluginCode<R, A...>(code, convention, ...)    a call of the plug-in's code at `code`.

// cdecl for plain routines (HostRoutine), thiscall with the receiver in ECX for member routines
// (HostMethod) and every method-table entry.
enum class CallConvention { plain, member };

// Who the routine at an address is in the game (game_routines.h): its name, and the stack bytes it
// removes on return. A routine defined without one (a test's stand-in) has no name.
struct GameIdentity {
    const char* name = nullptr;
    std::uint32_t popped = 0;
};

}  // namespace trevik::game

#ifdef _WIN32
#include "sim/win32/game_routines.h"
#else
#include "sim/linux/game_routines.h"
#endif

namespace trevik::game {

// ---------------------------------------------------------------------------------------------
// Routines: registered at their address with the signature of their constant in the game
// interface, each call by the plug-in recorded in the game log and run as the game's own work (GameScope).

template <class T>
void appendArgument(GameCall& call, T value) {
    if constexpr (std::is_same_v<T, const Vec3*> || std::is_same_v<T, Vec3*>) {
        if constexpr (std::is_same_v<T, const Vec3*>) {
            if (value != nullptr) {
                call.arguments.push_back(value->x);
                call.arguments.push_back(value->y);
                call.arguments.push_back(value->z);
            }
        }
    } else if constexpr (std::is_same_v<T, const float*>) {
        if (value != nullptr) {
            call.arguments.push_back(value[0]);
            call.arguments.push_back(value[1]);
        }
    } else if constexpr (std::is_same_v<T, const char*>) {
        call.text = value != nullptr ? value : "";
    } else if constexpr (std::is_pointer_v<T>) {
        // An out-parameter: nothing to list.
    } else {
        call.arguments.push_back(static_cast<double>(value));
    }
}

template <class R, class... A>
std::function<R(A...)> recorded(HostAddress at, std::string name, std::function<R(A...)> body) {
    return [at, name = std::move(name), body = std::move(body)](A... arguments) -> R {
        // Only the plug-in's calls are listed; the game's calls of its own routines are not.
        const bool listed = !insideGame();
        const bool logged = listed && gameLogging();
        std::size_t index = 0;
        if (logged) {
            GameCall call{at, name, {}, {}, 0.0};
            (appendArgument(call, arguments), ...);
            index = recordCall(std::move(call));
        }
        struct Notice {
            HostAddress at;
            bool listed;
            Notice(HostAddress routine, bool plugin) : at(routine), listed(plugin) {
                if (listed) notifyGameCall(at, true);
            }
            ~Notice() {
                if (listed) notifyGameCall(at, false);
            }
        } notice(at, listed);
        GameScope game;
        if constexpr (std::is_void_v<R>) {
            body(arguments...);
        } else {
            R result = body(arguments...);
            if constexpr (std::is_arithmetic_v<R>)
                if (logged) setCallResult(index, static_cast<double>(result));
            return result;
        }
    };
}

template <class R, class... A, class Body>
void provide(HostRoutine<R(A...)> routine, std::string name, Body body) {
    defineRoutine<R(A...)>(routine.address, CallConvention::plain,
                           recorded<R, A...>(routine.address, std::move(name), std::function<R(A...)>(body)));
}

template <class R, class... A, class Body>
void provide(HostMethod<R(A...)> routine, std::string name, Body body) {
    defineRoutine<R(A...)>(routine.address, CallConvention::member,
                           recorded<R, A...>(routine.address, std::move(name), std::function<R(A...)>(body)));
}

// The game's routines are defined from its own table: the convention, the arguments the log lists
// and the bytes the routine removes are the game's, whatever the plug-in declares.
template <class R, class... A, class Body>
void provide(GameRoutineEntry<R(A...)> routine, std::string name, Body body) {
    defineRoutine<R(A...)>(routine.address, CallConvention::plain,
                           recorded<R, A...>(routine.address, std::move(name), std::function<R(A...)>(body)),
                           GameIdentity{routine.name, routine.popped});
}

template <class R, class... A, class Body>
void provide(GameMethodEntry<R(A...)> routine, std::string name, Body body) {
    defineRoutine<R(A...)>(routine.address, CallConvention::member,
                           recorded<R, A...>(routine.address, std::move(name), std::function<R(A...)>(body)),
                           GameIdentity{routine.name, routine.popped});
}

}  // namespace trevik::game

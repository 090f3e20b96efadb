#pragma once
// Calls into the game on Win32: plain routines are cdecl, member routines are thiscall with the
// receiver in ECX. The plug-in's hooks are ordinary functions whose address the game calls.

#include <cstdint>

namespace trevik {

template <class R, class... A>
struct HostRoutine<R(A...)> {
    HostAddress address;

    R operator()(A... arguments) const {
        if (hostCallObserver != nullptr) hostCallObserver(address);
        using Pointer = R(__attribute__((cdecl)) *)(A...);
        return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(address))(arguments...);
    }
};

// The first parameter is the receiver; the game's member routines take it in ECX.
template <class R, class Receiver, class... A>
struct HostMethod<R(Receiver, A...)> {
    HostAddress address;

    R operator()(Receiver receiver, A... arguments) const {
        if (hostCallObserver != nullptr) hostCallObserver(address);
        using Pointer = R(__attribute__((thiscall)) *)(Receiver, A...);
        return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(address))(receiver, arguments...);
    }
};

// The address the game must call to reach one of the plug-in's replacement functions.
template <class F>
HostAddress hostAddressOf(F* function) {
    return static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(function));
}

}  // namespace trevik

/*
 * Redirects a device class's Present by patching its method table: wrapPresent keeps the original
 * pointer and the callback in one process-wide Wrapper, and wrappedPresent runs the callback, then
 * forwards the call with its arguments unchanged.
 */
#include "frame_capture.h"

#include <cstdint>

namespace trevik::standin {
namespace {

// Present's place in IDirect3DDevice9's method table: the three of IUnknown, then
// TestCooperativeLevel ... Reset, then Present.
constexpr std::size_t presentEntry = 17;

using PresentMethod = HRESULT(WINAPI*)(IDirect3DDevice9*, const RECT*, const RECT*, HWND, const RGNDATA*);

struct Wrapper {
    void** table = nullptr;
    PresentMethod present = nullptr;
    BeforePresent beforePresent = nullptr;
};

Wrapper& wrapper() {
    static Wrapper instance;
    return instance;
}

HRESULT WINAPI wrappedPresent(IDirect3DDevice9* device, const RECT* source, const RECT* destination, HWND window,
                              const RGNDATA* dirty) {
    if (wrapper().beforePresent != nullptr) wrapper().beforePresent(device);
    return wrapper().present(device, source, destination, window, dirty);
}

}  // namespace

bool wrapPresent(IDirect3DDevice9* device, BeforePresent beforePresent) {
    void** table = *reinterpret_cast<void***>(device);
    wrapper().beforePresent = beforePresent;
    // An already patched table only takes the new callback; saving its entry again would store
    // wrappedPresent as the original and make it call itself without end.
    if (table == wrapper().table) return true;
    if (wrapper().table != nullptr) return false;  // one class of device in this process
    DWORD old = 0;
    if (VirtualProtect(&table[presentEntry], sizeof(void*), PAGE_READWRITE, &old) == 0) return false;
    // The original has to be saved before the entry is replaced, because wrappedPresent calls
    // through it.
    wrapper().present = reinterpret_cast<PresentMethod>(table[presentEntry]);
    table[presentEntry] = reinterpret_cast<void*>(&wrappedPresent);
    DWORD ignored = 0;
    VirtualProtect(&table[presentEntry], sizeof(void*), old, &ignored);
    wrapper().table = table;
    return true;
}

}  // namespace trevik::standin

/*
 * Windows builds cast the game's device value straight to a pointer; other builds pass it to
 * sim::objectAt.
 */
#include "game/game_device.h"

#include <cstdint>

#include "game/game_interface.h"

#ifndef _WIN32
#include "platform/linux/sim_objects.h"
#endif

namespace trevik {

IDirect3DDevice9* direct3dDeviceAt(HostAddress device) {
#ifdef _WIN32
    // Converted to pointer width first, since HostAddress may be narrower.
    return reinterpret_cast<IDirect3DDevice9*>(static_cast<std::uintptr_t>(device));
#else
    return static_cast<IDirect3DDevice9*>(sim::objectAt(device));
#endif
}

IDirect3DDevice9* currentGameDevice() { return direct3dDeviceAt(gameDevice()); }

}  // namespace trevik

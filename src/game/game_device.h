#pragma once
// The game's Direct3D 9 device as the renderer takes it. The game reports its device through its
// accessor as a 32-bit pointer; in the simulation that value names the software device.

#include "platform/d3d9_api.h"
#include "platform/host_process.h"

namespace trevik {

// The device behind a pointer value the game reported; null for 0.
IDirect3DDevice9* direct3dDeviceAt(HostAddress device);

// The game's current device (host accessor 0x7F9D50), or null.
IDirect3DDevice9* currentGameDevice();

}  // namespace trevik

#pragma once
// Direct3D 9 as the renderer uses it: the real header on Win32; on Linux our own declarations of
// the same interfaces, types and constants (platform/linux/sim_d3d9.h), implemented by SimDevice.

#include "platform/windows_api.h"

#ifdef _WIN32
#include <d3d9.h>
#else
#include "platform/linux/sim_d3d9.h"
#endif

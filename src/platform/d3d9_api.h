#pragma once
// Direct3D 9 as the renderer uses it: the real header on Win32; on Linux the simulated subset
// (declared as the renderer comes to need it) backed by a software device.

#ifdef _WIN32
#include "platform/windows_api.h"
#include <d3d9.h>
#else
#include "platform/windows_api.h"
#endif

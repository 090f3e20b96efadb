#pragma once
// The image variants a real Windows process cannot lay out by itself, as the simulated game asked
// for them: which module the plug-in must take for the process's main module (--not-gta), and at
// which sites the plug-in's VirtualProtect must fail (--fail-protect). The stand-in makes them true
// for the plug-in alone, through its imports.

#include <vector>

#include "platform/host_process.h"

namespace trevik::game {

// The base the plug-in's GetModuleHandleW(nullptr) must answer; 0 for the process's own.
HostAddress pretendedMainModule();
// Sites whose page's protection the plug-in's VirtualProtect must fail to change.
const std::vector<HostAddress>& refusedProtections();

}  // namespace trevik::game

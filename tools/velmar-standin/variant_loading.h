#pragma once
// The image variants that only the plug-in's view of the process can show (--not-gta,
// --fail-protect): while the plug-in is loaded, kernel32's exports of GetModuleHandleW and
// VirtualProtect lead to the stand-in's functions, so that the plug-in's imports, filled by the
// loader before its entry point runs the installation, reach them. They answer the plug-in's
// question for the main module with the other program and refuse to change the protection of a
// refused site's page, and pass every other call on to the system unchanged.

#include "platform/windows_api.h"

namespace trevik::standin {

// Loads the module at `path` as LoadLibraryW does, with the two exports redirected during the load
// when the simulated game asked for a variant. Null when the load (or the redirection) failed.
HMODULE loadWithProcessVariants(const wchar_t* path);

}  // namespace trevik::standin

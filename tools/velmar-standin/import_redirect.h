#pragma once
// Redirection of a loaded module's imports: the entry of its import address table that the loader
// filled with `function` of `dll` is overwritten with another function, so that the module's calls
// of it reach the stand-in instead. The module's file and code stay as they are.

#include "platform/windows_api.h"

namespace trevik::standin {

// The address the entry held before, or null when the module imports no such function by name
// (or the entry could not be written).
void* redirectImport(HMODULE module, const char* dll, const char* function, void* replacement);

}  // namespace trevik::standin

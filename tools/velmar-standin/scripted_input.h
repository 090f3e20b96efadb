#pragma once
// The clock, keyboard and focus the plug-in sees in the stand-in: set by the script, read by the
// plug-in through its redirected imports, so that a session runs the same on every machine.
//
// The plug-in's clock is the performance counter (QueryPerformanceCounter and its frequency); the
// keys are GetAsyncKeyState, the focus GetForegroundWindow.

#include <cstdint>

#include "platform/windows_api.h"

namespace trevik::standin {

// Where the plug-in's clock reads its milliseconds: the game's monotonic clock, which the frames
// advance.
void setScriptedClock(std::uint64_t (*milliseconds)());
void setScriptedKey(int virtualKey, bool down);
// With focus, the foreground window is `window` (the game's); without, there is none.
void setScriptedFocus(bool focus);
void setGameWindow(HWND window);

// Points the module's imports of those functions at the scripted versions;
// false when one of them is missing from its imports (the plug-in would then read the real clock
// or keys).
bool redirectToScriptedInput(HMODULE module);

}  // namespace trevik::standin

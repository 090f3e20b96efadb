// The entry point the game's ASI loader calls. Thread notifications are switched off: the plug-in
// does all of its work on the game's main thread.

#include "platform/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}

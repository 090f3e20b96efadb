// The entry point the game's ASI loader calls. Attach installs every patch as one transaction (or
// none, with the reason in the log); a dynamic unload while the game keeps running takes every
// patch out again. At process exit nothing is undone: the game's code is going away with us.
// Thread notifications are switched off: the plug-in does all of its work on the game's main thread.

#include <exception>

#include "core/log.h"
#include "host/code_patching.h"
#include "host/hook_installation.h"
#include "platform/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        try {
            trevik::installHooks();
        } catch (const std::exception& error) {
            trevik::rollbackAll();
            trevik::forgetReplacedRoutines();
            trevik::writeLog(error.what());
        }
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        trevik::rollbackAll();
        trevik::forgetReplacedRoutines();
    }
    // The DLL stays loaded even when nothing could be installed: the game runs on unchanged.
    return TRUE;
}

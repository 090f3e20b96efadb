// The entry point the game's ASI loader calls. Attach installs every patch as one transaction (or
// none, with the reason in the log); a dynamic unload while the game keeps running takes every
// patch out again and takes the sound device's queued buffers back: they live in this module's
// memory, and the system's player thread, which goes on running in the game, would otherwise write
// into them after the module is gone. (Closing the device here would wait for that thread inside
// the loader's lock, which it may need: the unload would hang.) At process exit nothing is undone:
// the game's code is going away with us.
// Thread notifications are switched off: the plug-in does all of its work on the game's main thread.

#include <exception>

#include "audio/m4_audio.h"
#include "common/log.h"
#include "hooks/code_patching.h"
#include "hooks/hook_installation.h"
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
        trevik::m4Audio.stop();
    }
    // The DLL stays loaded even when nothing could be installed: the game runs on unchanged.
    return TRUE;
}

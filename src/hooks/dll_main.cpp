// The entry point the game's ASI loader calls. Attach installs every patch as one transaction (or
// none, with the reason in the log); a dynamic unload while the game keeps running takes every
// patch out again and takes the sound device's queued buffers back: they live in this module's
// memory, and the system's player thread, which goes on running in the game, would otherwise write
// into them after the module is gone. (Closing the device here would wait for that thread inside
// the loader's lock, which it may need: the unload would hang.) At process exit nothing is undone:
// the game's code is going away with us.
// Thread notifications are switched off: the plug-in does all of its work on the game's main thread.
// The diagnostic mode starts before the installation, so that its checksum sees the game's code as
// the plug-in found it and its fault report covers the installation, and reports after it.

#include <cstdint>
#include <exception>

#include "audio/m4_audio.h"
#include "common/log.h"
#include "hooks/code_patching.h"
#include "hooks/diagnostics.h"
#include "hooks/hook_installation.h"
#include "platform/windows_api.h"

namespace {

// The size of this module's image, from its own header; the simulated platform's module handle
// is a number without an image behind it.
std::uint32_t moduleImageSize(HINSTANCE module) {
#ifdef _WIN32
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
    return nt->OptionalHeader.SizeOfImage;
#else
    (void)module;
    return 0;
#endif
}

}  // namespace

#ifdef VELMAR_FAULT_PROBE
// The test build that faults on purpose (the stand-in's check of the fault report): one hook replaced.
namespace trevik {
HookFunctions faultProbeHooks(HookFunctions hooks);
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        trevik::startDiagnostics(reinterpret_cast<std::uintptr_t>(module), moduleImageSize(module));
        trevik::HookFunctions hooks;
        try {
            hooks = trevik::pluginHookFunctions();
#ifdef VELMAR_FAULT_PROBE
            hooks = trevik::faultProbeHooks(hooks);
#endif
            trevik::installHooks(hooks);
        } catch (const std::exception& error) {
            trevik::rollbackAll();
            trevik::forgetReplacedRoutines();
            trevik::writeLog(error.what());
        }
        trevik::reportInstallation(hooks);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        trevik::rollbackAll();
        trevik::forgetReplacedRoutines();
        trevik::m4Audio.stop();
        trevik::stopDiagnostics();
    } else if (reason == DLL_PROCESS_DETACH) {
        trevik::stopDiagnostics();
    }
    // The DLL stays loaded even when nothing could be installed: the game runs on unchanged.
    return TRUE;
}

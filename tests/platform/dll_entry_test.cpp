// The plug-in's entry point: loading switches thread notifications off and succeeds. On Windows the
// real Velmar.asi beside the runner is loaded and unloaded by the system loader.

#include <gtest/gtest.h>

#include "platform/windows_api.h"
#ifndef _WIN32
#include "audio/m4_audio.h"
#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_waveout_control.h"
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
#endif

namespace trevik {
namespace {

TEST(DllEntry, AttachAndDetachSucceed) {
#ifdef _WIN32
    const HMODULE module = LoadLibraryW(L"Velmar.asi");
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    EXPECT_TRUE(FreeLibrary(module));
#else
    const auto module = reinterpret_cast<HINSTANCE>(0x10000000);
    EXPECT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(sim::disableThreadLibraryCallsCount(), 1);
    EXPECT_TRUE(DllMain(module, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(sim::disableThreadLibraryCallsCount(), 1);
#endif
}

#ifndef _WIN32
// A dynamic unload takes back every buffer queued on the sound device, since the buffers go with
// the module; at process exit (a non-null reserved argument) nothing is undone.
TEST(DllEntry, DynamicUnloadTakesTheSoundBuffersBackAndProcessExitLeavesThem) {
    const auto module = reinterpret_cast<HINSTANCE>(0x10000000);
    for (const bool processExit : {false, true}) {
        SCOPED_TRACE(processExit ? "process exit" : "dynamic unload");
        sim::resetPlatform();
        ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
        ASSERT_TRUE(m4Audio.open());
        m4Audio.sounds[0] = {soundNames[0], std::vector<std::int16_t>(4096, 100)};
        m4Audio.play(soundNames[0], 1.0f);
        m4Audio.update();
        ASSERT_EQ(sim::waveOutQueued(), 4);
        int exitMarker = 0;
        EXPECT_TRUE(DllMain(module, DLL_PROCESS_DETACH, processExit ? &exitMarker : nullptr));
        EXPECT_EQ(sim::waveOutQueued(), processExit ? 4 : 0);
        EXPECT_EQ(sim::waveOutCalls().close, 0);  // closing in the loader's lock could hang the unload
        m4Audio.close();
        m4Audio.sounds[0] = {};
    }
}
#endif

}  // namespace
}  // namespace trevik

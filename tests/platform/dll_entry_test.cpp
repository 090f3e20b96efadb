// The plug-in's entry point: loading switches thread notifications off and succeeds. On Windows the
// real Velmar.asi beside the runner is loaded and unloaded by the system loader.

#include <gtest/gtest.h>

#include "platform/windows_api.h"
#ifndef _WIN32
#include "platform/sim/sim_platform.h"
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

}  // namespace
}  // namespace trevik

// The simulated platform's own promises: it catches every unguarded access to game memory and
// every call with the wrong signature, and it reports regions the way VirtualQuery does.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/host_process.h"
#include "platform/sim/sim_memory.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_routines.h"
#include "platform/windows_api.h"
#include "support/sim_fault_guard.h"

namespace trevik {
namespace {

using test::faultMessageOf;

// The three regions share one allocation base but differ in state: readable code up to 0x401FFF, a
// reserved page at 0x402000 and a guard page at 0x403000.
TEST(SimulatedMemory, AccessOutsideCommittedMemoryFaultsWithTheAddress) {
    sim::mapRegion(0x400000, 0x2000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE);
    sim::mapRegion(0x402000, 0x1000, MEM_RESERVE, PAGE_READWRITE, MEM_IMAGE, 0x400000);
    sim::mapRegion(0x403000, 0x1000, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD, MEM_IMAGE, 0x400000);
    // The page is not writable, so the test fills it with poke, which ignores protection. The same
    // address refuses writeHost in the table below.
    sim::poke<std::uint32_t>(0x400010, 0x12345678);
    EXPECT_EQ(readHost<std::uint32_t>(0x400010), 0x12345678u);

    // Each message must name the size and the start of the access, even if only its later bytes
    // are bad. Four bytes at 0x401FFE end at 0x402001, two of them in the reserved page. Four
    // bytes at 0xFFFFFFFE run past the top of the 32-bit space, so a bounds check that wraps
    // around would miss them.
    struct Case {
        const char* what;
        std::function<void()> access;
        const char* expected;
    } const cases[] = {
        {"free memory", [] { readHost<std::uint32_t>(0x500000); }, "read of 4 bytes at 0x00500000"},
        {"null record", [] { readHost<float>(0x540); }, "read of 4 bytes at 0x00000540"},
        {"reserved page", [] { readHost<std::uint8_t>(0x402000); }, "read of 1 bytes at 0x00402000"},
        {"guard page", [] { readHost<std::uint8_t>(0x403000); }, "read of 1 bytes at 0x00403000"},
        {"straddling the end", [] { readHost<std::uint32_t>(0x401FFE); }, "read of 4 bytes at 0x00401FFE"},
        {"read-only code", [] { writeHost<std::uint8_t>(0x400010, 0xE8); }, "write of 1 bytes at 0x00400010"},
        {"top of the space", [] { readHost<std::uint32_t>(0xFFFFFFFE); }, "read of 4 bytes at 0xFFFFFFFE"},
    };
    for (const Case& c : cases) {
        const std::string message = faultMessageOf(c.access);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
}

TEST(SimulatedMemory, QueryCoalescesPagesOfOneAllocation) {
    sim::mapRegion(0x400000, 0x4000, MEM_COMMIT, PAGE_READONLY, MEM_IMAGE);
    // Changing the protection of the two middle pages splits the mapping into three runs, while
    // all of them keep the same allocation base.
    sim::setProtection(0x401000, 0x2000, PAGE_EXECUTE_READ);
    MEMORY_BASIC_INFORMATION info{};
    // The queried address lies inside the first changed page. The answer starts at that page,
    // 0x401000, and covers both changed pages, 0x2000 bytes, because their attributes match.
    ASSERT_EQ(VirtualQuery(sim::hostPointer(0x401800), &info, sizeof info), sizeof info);
    EXPECT_EQ(sim::hostAddress(info.BaseAddress), 0x401000u);
    EXPECT_EQ(info.RegionSize, 0x2000u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_IMAGE));
    EXPECT_EQ(sim::hostAddress(info.AllocationBase), 0x400000u);

    // This is the first address after the mapping. Free memory still gives a filled structure,
    // whereas an address beyond user space gives a return value of 0.
    ASSERT_EQ(VirtualQuery(sim::hostPointer(0x404000), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
    EXPECT_EQ(VirtualQuery(sim::hostPointer(0x7FFF0000), &info, sizeof info), 0u);  // beyond user space

    FlushInstructionCache(GetCurrentProcess(), sim::hostPointer(0x401000), 5);
    ASSERT_EQ(sim::flushedRanges().size(), 1u);
    // The flush is recorded with its exact start and length, not rounded to whole pages, so tests
    // can compare it with the bytes that were patched.
    EXPECT_EQ(sim::flushedRanges()[0], std::make_pair(HostAddress{0x401000}, std::uint32_t{5}));
}

std::int32_t twice(std::int32_t value) { return value * 2; }

TEST(SimulatedRoutines, CallsMatchTheRegisteredSignature) {
    sim::registerRoutine<HostAddress(std::int32_t)>(0x56E210, [](std::int32_t player) {
        return player == -1 ? HostAddress{0xB6F5F0} : HostAddress{0};
    });
    const HostRoutine<HostAddress(std::int32_t)> findPed{0x56E210};
    EXPECT_EQ(findPed(-1), 0xB6F5F0u);

    // The value -1 would fit either type. The call faults on the parameter type alone, int8
    // against the registered int32.
    const HostRoutine<HostAddress(std::int8_t)> wrongSignature{0x56E210};
    EXPECT_NE(faultMessageOf([&] { wrongSignature(-1); }).find("call to 0x0056E210 as"), std::string::npos);
    const HostRoutine<void()> nothingThere{0x53E981};
    EXPECT_NE(faultMessageOf([&] { nothingThere(); }).find("no simulated routine"), std::string::npos);

    // The plug-in's own functions get a code address that the simulated game can call back.
    const HostAddress hook = hostAddressOf(&twice);
    // The returned address works in both directions: calling through it turns 21 into 42, and
    // looking it up gives back the native function pointer.
    EXPECT_EQ(sim::routineAt<std::int32_t(std::int32_t)>(hook)(21), 42);
    EXPECT_EQ(sim::nativeFunctionAt(hook), reinterpret_cast<const void*>(&twice));
    MEMORY_BASIC_INFORMATION info{};
    // The address must also look like code to VirtualQuery, so checks for executable memory accept
    // it.
    ASSERT_EQ(VirtualQuery(sim::hostPointer(hook), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
}

TEST(SimulatedPlatform, ModulePathKeysFocusAndClock) {
    sim::setExecutablePath(L"/games/sa/gta_sa.exe");
    wchar_t buffer[8];
    // Eight characters hold "/games/" and its terminator. As on Windows, a cut path returns the
    // full buffer size and sets the last error, which is how a caller knows to try a larger
    // buffer.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 8), 8u);  // cut: the whole buffer is reported
    EXPECT_EQ(std::wstring(buffer), L"/games/");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)), 0x400000u);

    sim::setKeyDown(VK_F10, true);
    // The high bit of the key state means the key is down now.
    EXPECT_NE(GetAsyncKeyState(VK_F10) & 0x8000, 0);
    sim::releaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_F10), 0);

    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    EXPECT_EQ(process, GetCurrentProcessId());
    // After losing the focus, the foreground window belongs to another process. Comparing process
    // ids is therefore enough to tell whether the game has the focus.
    sim::setForeground(false);
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    EXPECT_NE(process, GetCurrentProcessId());

    sim::setClockMs(1000);
    // The clock moves by exactly the amount given, 1000 + 16, so timing tests do not depend on
    // real time.
    sim::advanceClockMs(16);
    EXPECT_EQ(nowMs(), 1016u);
}

}  // namespace
}  // namespace trevik

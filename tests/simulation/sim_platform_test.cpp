// The simulated platform's own promises: it catches every unguarded access to game memory and
// every call with the wrong signature, and it reports regions the way VirtualQuery does.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host_process.h"
#include "sim/platform/sim_memory.h"
#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_profile.h"
#include "platform/linux/sim_routines.h"
#include "platform/windows_api.h"
#include "support/sim_fault_guard.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using test::faultMessageOf;

// Each access runs through faultMessageOf, so a fault comes back as text to compare. The three
// mapped regions lie back to back and share the allocation base 0x400000, so the cases can cross
// from committed into reserved or guarded pages.
TEST(SimulatedMemory, AccessOutsideCommittedMemoryFaultsWithTheAddress) {
    sim::mapRegion(0x400000, 0x2000, MEM_COMMIT, PAGE_EXECUTE_READ, MEM_IMAGE);
    sim::mapRegion(0x402000, 0x1000, MEM_RESERVE, PAGE_READWRITE, MEM_IMAGE, 0x400000);
    sim::mapRegion(0x403000, 0x1000, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD, MEM_IMAGE, 0x400000);
    // poke fills a page mapped PAGE_EXECUTE_READ, where writeHost faults in the "read-only code"
    // case below, so setup data has to go in through poke.
    sim::poke<std::uint32_t>(0x400010, 0x12345678);
    EXPECT_EQ(readHost<std::uint32_t>(0x400010), 0x12345678u);

    // `expected` names the access as requested, not the first bad byte. The straddling read covers
    // 0x401FFE to 0x402001: two bytes are committed and two are reserved, yet the message gives
    // the start, 0x00401FFE. The read at 0xFFFFFFFE runs past the 32-bit limit, so a range check
    // whose end wraps round to 2 must not let it through.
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
    // Changing the two middle pages splits the four-page allocation into runs of one, two and one
    // pages with different protection. The query at 0x401800 must round down to its page and stop
    // at 0x403000, giving a size of 0x2000.
    sim::setProtection(0x401000, 0x2000, PAGE_EXECUTE_READ);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(sim::hostPointer(0x401800), &info, sizeof info), sizeof info);
    EXPECT_EQ(sim::hostAddress(info.BaseAddress), 0x401000u);
    EXPECT_EQ(info.RegionSize, 0x2000u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_IMAGE));
    // Splitting the protection leaves the allocation whole, so its base stays at the start of the
    // mapping.
    EXPECT_EQ(sim::hostAddress(info.AllocationBase), 0x400000u);

    // The first address past the mapping still gives a full-size answer, so callers must look at
    // State, not only at the return value.
    ASSERT_EQ(VirtualQuery(sim::hostPointer(0x404000), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
    EXPECT_EQ(VirtualQuery(sim::hostPointer(0x7FFF0000), &info, sizeof info), 0u);  // beyond user space

    FlushInstructionCache(GetCurrentProcess(), sim::hostPointer(0x401000), 5);
    // ASSERT ends the test here if nothing was recorded, before the next line indexes the list.
    ASSERT_EQ(sim::flushedRanges().size(), 1u);
    EXPECT_EQ(sim::flushedRanges()[0], std::make_pair(HostAddress{0x401000}, std::uint32_t{5}));
}

std::int32_t twice(std::int32_t value) { return value * 2; }

TEST(SimulatedProfile, AFileHeldInMemoryReadsAsTheSameFileOnDisk) {
    // The text collects awkward input: a key before any section, padded names and values, a key
    // without "=", an unclosed header, a doubled bracket and a repeated section in other case.
    const std::string text =
        "Top=1\r\n[Viewmodel]\r\n  VerticalFov  =  60 \r\nNoEquals\r\nnoequals=2\r\nQuoted='7'\r\n"
        "[ controls ]\nToggleKey=0x1F\n[Broken\nInside=4\n[Extra]]\nName=5\n[VIEWMODEL]\nLater=3\nVerticalFov=99\n";
    test::TempDir dir;
    const std::filesystem::path disk = dir.path() / "disk.ini";
    const std::filesystem::path held = dir.path() / "held.ini";
    test::writeTextFile(disk, text);
    sim::holdProfileInMemory(held, text);
    const auto read = [](const std::filesystem::path& path, const wchar_t* section, const wchar_t* key) {
        // The size passed below counts wide characters, not bytes, and "dflt" shows a key that was
        // not found.
        wchar_t buffer[32];
        GetPrivateProfileStringW(section, key, L"dflt", buffer, 32, path.wstring().c_str());
        return std::wstring(buffer);
    };
    // The checks below index the results by position, so new pairs belong at the end.
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {
        {L"", L"Top"},           {L"viewmodel", L" VERTICALFOV"}, {L"Viewmodel", L"NoEquals"},
        {L"Viewmodel", L"Quoted"}, {L"Controls", L"ToggleKey"},   {L"Controls", L"Inside"},
        {L"Extra]", L"Name"},    {L"Viewmodel", L"Later"},       {L"Broken", L"Inside"},
    };
    std::vector<std::wstring> fromDisk, fromMemory;
    for (const auto& [section, key] : keys) {
        fromDisk.push_back(read(disk, section, key));
        fromMemory.push_back(read(held, section, key));
    }
    EXPECT_EQ(fromMemory, fromDisk);
    // The first section's value wins over the 99 in the later [VIEWMODEL], and the lookup ignores
    // case and the key's leading space.
    EXPECT_EQ(fromMemory[1], L"60");
    EXPECT_EQ(fromMemory[2], L"dflt");  // the key without a value ends the search

    // The held file is not the disk's: one written there later is not seen until forgotten.
    test::writeTextFile(held, "[Viewmodel]\nVerticalFov=70\n");
    EXPECT_EQ(read(held, L"Viewmodel", L"VerticalFov"), L"60");
    sim::forgetProfilesInMemory();
    EXPECT_EQ(read(held, L"Viewmodel", L"VerticalFov"), L"70");
}

TEST(SimulatedRoutines, CallsMatchTheRegisteredSignature) {
    sim::registerRoutine<HostAddress(std::int32_t)>(0x56E210, [](std::int32_t player) {
        return player == -1 ? HostAddress{0xB6F5F0} : HostAddress{0};
    });
    const HostRoutine<HostAddress(std::int32_t)> findPed{0x56E210};
    EXPECT_EQ(findPed(-1), 0xB6F5F0u);

    // The value -1 fits both parameter types, so only the declared signature differs. The wrapper
    // is built outside the guard because the fault is expected at the call.
    const HostRoutine<HostAddress(std::int8_t)> wrongSignature{0x56E210};
    EXPECT_NE(faultMessageOf([&] { wrongSignature(-1); }).find("call to 0x0056E210 as"), std::string::npos);
    const HostRoutine<void()> nothingThere{0x53E981};
    EXPECT_NE(faultMessageOf([&] { nothingThere(); }).find("no simulated routine"), std::string::npos);

    // The plug-in's own functions get a code address that the simulated game can call back.
    const HostAddress hook = hostAddressOf(&twice);
    EXPECT_EQ(sim::routineAt<std::int32_t(std::int32_t)>(hook)(21), 42);
    // The code address must also lead back to the native function it stands for.
    EXPECT_EQ(sim::nativeFunctionAt(hook), reinterpret_cast<const void*>(&twice));
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(sim::hostPointer(hook), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
}

TEST(SimulatedPlatform, ModulePathKeysFocusAndClock) {
    sim::setExecutablePath(L"/games/sa/gta_sa.exe");
    wchar_t buffer[8];
    // The path has 20 characters, so 7 and the terminator fit. A path that fits returns its length
    // without the terminator, which is how a caller tells the two apart.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 8), 8u);  // cut: the whole buffer is reported
    EXPECT_EQ(std::wstring(buffer), L"/games/");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)), 0x400000u);

    sim::setKeyDown(VK_F10, true);
    EXPECT_NE(GetAsyncKeyState(VK_F10) & 0x8000, 0);
    sim::releaseAllKeys();
    // The whole value must be zero, not just the "down" bit 0x8000 tested above.
    EXPECT_EQ(GetAsyncKeyState(VK_F10), 0);

    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    EXPECT_EQ(process, GetCurrentProcessId());
    sim::setForeground(false);
    // `process` still holds this process's id from the first call, so the check passes only if
    // this call overwrites it.
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    EXPECT_NE(process, GetCurrentProcessId());

    sim::setClockMs(1000);
    // Advancing adds to the time set before: 1000 + 16 = 1016, with no real waiting.
    sim::advanceClockMs(16);
    EXPECT_EQ(nowMs(), 1016u);
}

}  // namespace
}  // namespace trevik

// The probes that stand before every read, write or call through a game pointer that may be stale:
// checked on real pages, so that the simulated answers match the platform's.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/memory_probes.h"
#include "platform/windows_api.h"

namespace trevik {
namespace {

constexpr SIZE_T page = 0x1000;

TEST(MemoryProbes, ProtectionAndExtent) {
    void* pages = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(pages, nullptr);
    const auto base = static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(pages));
    struct Case {
        DWORD protection;
        bool readable, writable, executable;
    };
    const Case cases[] = {
        {PAGE_NOACCESS, false, false, false},
        {PAGE_READONLY, true, false, false},
        {PAGE_READWRITE, true, true, false},
        {PAGE_READWRITE | PAGE_GUARD, false, false, false},
        {PAGE_EXECUTE, false, false, true},
        {PAGE_EXECUTE_READ, true, false, true},
        {PAGE_EXECUTE_READWRITE, true, true, true},
        {PAGE_EXECUTE_READ | PAGE_GUARD, false, false, false},
    };
    DWORD old = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protection);
        ASSERT_TRUE(VirtualProtect(pages, page, c.protection, &old));
        EXPECT_EQ(isReadable(base + 0x10, 0x20), c.readable);
        EXPECT_EQ(isWritable(base + 0x10, 0x20), c.writable);
        EXPECT_EQ(isExecutable(base + 0x10), c.executable);
    }
    ASSERT_TRUE(VirtualProtect(pages, page, PAGE_READWRITE, &old));
    // A range that runs into a page of another protection is refused: the region ends there.
    ASSERT_TRUE(VirtualProtect(static_cast<char*>(pages) + page, page, PAGE_NOACCESS, &old));
    EXPECT_TRUE(isReadable(base + page - 12, 12));
    EXPECT_FALSE(isReadable(base + page - 12, 13));
    EXPECT_FALSE(isReadable(0, 4));
    ASSERT_TRUE(VirtualFree(pages, page, MEM_DECOMMIT));
    EXPECT_FALSE(isReadable(base, 4));
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace trevik

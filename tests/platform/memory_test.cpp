// Memory queries, protection changes and game-memory access on pages from VirtualAlloc: what the
// code patches and the memory probes rely on, on the real platform and the simulated one alike.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host_process.h"
#include "platform/windows_api.h"

namespace trevik {
namespace {

// Reserves pages with VirtualAlloc, changes their state or protection, and checks what
// VirtualQuery and VirtualProtect report against values worked out from the page size. The fixture
// puts one committed page between two reserved ones, so tests can meet a region's edge on either
// side. Addresses travel as HostAddress, which readHost and writeHost take, and become pointers
// again only for the platform calls.
constexpr SIZE_T page = 0x1000;

// The cast keeps only what fits in HostAddress, so a higher pointer would not survive the round
// trip through pointerTo.
HostAddress addressOf(const void* pointer) { return static_cast<HostAddress>(reinterpret_cast<std::uintptr_t>(pointer)); }
void* pointerTo(HostAddress at) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)); }

MEMORY_BASIC_INFORMATION query(HostAddress at) {
    MEMORY_BASIC_INFORMATION info{};
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result; after
    // a failed query the caller compares zeroed fields.
    EXPECT_EQ(VirtualQuery(pointerTo(at), &info, sizeof info), sizeof info);
    return info;
}

// Three pages: reserved, committed read-write, reserved.
class Pages : public testing::Test {
protected:
    void SetUp() override {
        base_ = addressOf(VirtualAlloc(nullptr, 3 * page, MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(base_, 0u);
        ASSERT_EQ(addressOf(VirtualAlloc(pointerTo(base_ + page), page, MEM_COMMIT, PAGE_READWRITE)), base_ + page);
    }
    // MEM_RELEASE needs the reservation's own base and a size of 0, and gives back all three
    // pages, committed or not.
    void TearDown() override { EXPECT_TRUE(VirtualFree(pointerTo(base_), 0, MEM_RELEASE)); }

    HostAddress base_ = 0;
};

TEST_F(Pages, QueryDescribesEachRegion) {
    const MEMORY_BASIC_INFORMATION reserved = query(base_ + 0x10);
    EXPECT_EQ(addressOf(reserved.BaseAddress), base_);
    EXPECT_EQ(addressOf(reserved.AllocationBase), base_);
    // One page, not three: the region ends where the state changes to committed.
    EXPECT_EQ(reserved.RegionSize, page);
    EXPECT_EQ(reserved.State, MEM_RESERVE);

    const MEMORY_BASIC_INFORMATION committed = query(base_ + page + 0x123);
    EXPECT_EQ(addressOf(committed.BaseAddress), base_ + page);
    EXPECT_EQ(addressOf(committed.AllocationBase), base_);
    EXPECT_EQ(committed.RegionSize, page);
    EXPECT_EQ(committed.State, MEM_COMMIT);
    EXPECT_EQ(committed.Protect, PAGE_READWRITE);
    EXPECT_EQ(committed.AllocationProtect, PAGE_READWRITE);
    EXPECT_EQ(committed.Type, MEM_PRIVATE);

    EXPECT_EQ(query(base_ + 2 * page).State, MEM_RESERVE);
}

TEST_F(Pages, ProtectionChangesReportTheOldValue) {
    const HostAddress at = base_ + page + 8;
    writeHost<std::uint32_t>(at, 0xE8A1B2C3u);
    EXPECT_EQ(readHost<std::uint32_t>(at), 0xE8A1B2C3u);

    DWORD old = 0;
    // Protection works on whole pages: these 5 bytes at offset 8 change the entire committed page.
    ASSERT_TRUE(VirtualProtect(pointerTo(at), 5, PAGE_EXECUTE_READ, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_EQ(query(at).Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(readHost<std::uint32_t>(at), 0xE8A1B2C3u);  // still readable, contents kept
    ASSERT_TRUE(VirtualProtect(pointerTo(at), 5, PAGE_EXECUTE_READWRITE, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_EXECUTE_READ));
    writeHost<std::uint8_t>(at, 0x90);
    // Little-endian order puts the byte at the lowest address last in the number, so C3 becomes
    // 90.
    EXPECT_EQ(readHost<std::uint32_t>(at), 0xE8A1B290u);
    EXPECT_NE(FlushInstructionCache(GetCurrentProcess(), pointerTo(at), 5), 0);

    // Nothing may read the page while the guard is set: an access would raise an exception and
    // clear the flag, and the old value below would differ.
    ASSERT_TRUE(VirtualProtect(pointerTo(at), 5, PAGE_READWRITE | PAGE_GUARD, &old));
    EXPECT_EQ(query(at).Protect, static_cast<DWORD>(PAGE_READWRITE | PAGE_GUARD));
    ASSERT_TRUE(VirtualProtect(pointerTo(at), 5, PAGE_READWRITE, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE | PAGE_GUARD));
}

TEST_F(Pages, ProtectionFailsOutsideCommittedPages) {
    DWORD old = 0;
    EXPECT_FALSE(VirtualProtect(pointerTo(base_), 4, PAGE_READWRITE, &old));
    // A range that runs from the committed page into the reserved one.
    EXPECT_FALSE(VirtualProtect(pointerTo(base_ + 2 * page - 2), 4, PAGE_READWRITE, &old));
    // The refused range held two committed bytes, yet their page keeps its protection: the change
    // is all or nothing.
    EXPECT_EQ(query(base_ + page).Protect, static_cast<DWORD>(PAGE_READWRITE));
}

TEST(Memory, ReleasedPagesAreFree) {
    const HostAddress base = addressOf(VirtualAlloc(nullptr, page, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
    ASSERT_NE(base, 0u);
    EXPECT_EQ(query(base).State, MEM_COMMIT);
    EXPECT_EQ(readHost<std::uint32_t>(base), 0u);  // committed pages start zeroed
    ASSERT_TRUE(VirtualFree(pointerTo(base), 0, MEM_RELEASE));
    // A free address can still be queried, but no longer read.
    EXPECT_EQ(query(base).State, MEM_FREE);
}

}  // namespace
}  // namespace trevik

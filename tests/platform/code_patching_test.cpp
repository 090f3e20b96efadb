// The memory probes and the patch primitives on pages from VirtualAlloc: on the real platform (under
// wine) and the simulated one alike, so the simulation's regions and protections answer as Windows
// does for every probe the patches rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hooks/code_patching.h"
#include "platform/host_process.h"
#include "platform/windows_api.h"

namespace trevik {
namespace {

constexpr SIZE_T page = 0x1000;

void* pointerTo(HostAddress at) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)); }

DWORD protectionOf(HostAddress at) {
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(pointerTo(at), &info, sizeof info), sizeof info);
    return info.Protect;
}

void setProtection(HostAddress at, SIZE_T size, DWORD protect) {
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pointerTo(at), size, protect, &old));
}

// Writes a relative call at `site` that reaches `target`.
void writeCall(HostAddress site, HostAddress target) {
    writeHost<std::uint8_t>(site, callOpcode);
    writeHost<std::int32_t>(site + 1, static_cast<std::int32_t>(target - site - callLength));
}

// Four pages: code (read-write while a test lays it out, then execute-read), a method table
// (read-only), a reserved page, and one more code page that calls may reach.
class Patching : public testing::Test {
protected:
    void SetUp() override {
        base_ = static_cast<HostAddress>(
            reinterpret_cast<std::uintptr_t>(VirtualAlloc(nullptr, 4 * page, MEM_RESERVE, PAGE_NOACCESS)));
        ASSERT_NE(base_, 0u);
        code_ = base_;
        table_ = base_ + page;
        reserved_ = base_ + 2 * page;
        targets_ = base_ + 3 * page;
        for (HostAddress at : {code_, table_, targets_})
            ASSERT_NE(VirtualAlloc(pointerTo(at), page, MEM_COMMIT, PAGE_READWRITE), nullptr);
        installedCalls.clear();
        installedSlots.clear();
    }
    void TearDown() override {
        installedCalls.clear();
        installedSlots.clear();
        VirtualFree(pointerTo(base_), 0, MEM_RELEASE);
    }

    // Turns the pages into what the game's image looks like: code runs, tables are read-only.
    void seal() {
        setProtection(code_, page, PAGE_EXECUTE_READ);
        setProtection(table_, page, PAGE_READONLY);
        setProtection(targets_, page, PAGE_EXECUTE_READ);
    }

    HostAddress base_ = 0, code_ = 0, table_ = 0, reserved_ = 0, targets_ = 0;
};

TEST_F(Patching, FindCallsScansBytesInsideTheRange) {
    const HostAddress target = targets_ + 0x40;
    writeCall(code_ + 0x10, target);
    writeCall(code_ + 0x20, target + 1);  // another target
    // A call whose displacement starts with 0xE8 bytes: the scan resumes behind the 5 matched bytes.
    const HostAddress overlapping = code_ + 0x30;
    writeCall(overlapping, overlapping + callLength + static_cast<HostAddress>(0xE8E8E8E8));
    writeCall(code_ + 0x50, target);  // ends exactly at the end of the first range below
    seal();

    EXPECT_EQ(findCalls(code_, code_ + 0x55, target), (std::vector<HostAddress>{code_ + 0x10, code_ + 0x50}));
    EXPECT_EQ(findCalls(code_, code_ + 0x54, target), (std::vector<HostAddress>{code_ + 0x10}));  // would cross the end
    EXPECT_EQ(findCalls(code_ + 0x11, code_ + 0x55, target), (std::vector<HostAddress>{code_ + 0x50}));
    EXPECT_EQ(findCalls(overlapping, overlapping + 0x10, overlapping + callLength + 0xE8E8E8E8u),
              (std::vector<HostAddress>{overlapping}));
    EXPECT_TRUE(findCalls(code_, code_ + 4, target).empty());
    EXPECT_EQ(callTargetAt(code_ + 0x10), target);
    EXPECT_EQ(callTargetAt(code_ + 0x11), 0u);
}

TEST_F(Patching, RedirectCallWritesOnlyTheDisplacementAndRestoresProtection) {
    const HostAddress site = code_ + 0x100;
    writeCall(site, targets_);
    writeHost<std::uint8_t>(site + callLength, 0xC3);
    seal();

    ASSERT_TRUE(redirectCall(site, targets_ + 0x80));
    EXPECT_EQ(callTargetAt(site), targets_ + 0x80);
    EXPECT_EQ(readHost<std::uint8_t>(site + callLength), 0xC3);
    EXPECT_EQ(protectionOf(site), static_cast<DWORD>(PAGE_EXECUTE_READ));
    // A backward call (negative displacement) works as well.
    ASSERT_TRUE(redirectCall(site, code_));
    EXPECT_EQ(callTargetAt(site), code_);

    EXPECT_FALSE(redirectCall(reserved_ + 0x10, targets_));  // protection cannot change there
}

TEST_F(Patching, HookSlotTakesTheFirstMatchingEntryAndRecordsIt) {
    const HostAddress previous = targets_ + 0x10, replacement = targets_ + 0x20, other = targets_ + 0x30;
    const HostAddress entries[] = {other, previous, other, previous};
    for (std::uint32_t i = 0; i < 4; ++i) writeHost<HostAddress>(table_ + i * 4, entries[i]);
    seal();

    EXPECT_FALSE(hookSlot(table_, 1, previous, replacement));  // not among the first entry
    EXPECT_FALSE(hookSlot(table_, 4, reserved_, replacement));  // `previous` is not code
    EXPECT_FALSE(hookSlot(reserved_, 4, previous, replacement));  // no table there
    EXPECT_TRUE(installedSlots.empty());

    ASSERT_TRUE(hookSlot(table_, 4, previous, replacement));
    EXPECT_EQ(readHost<HostAddress>(table_ + 4), replacement);
    EXPECT_EQ(readHost<HostAddress>(table_ + 12), previous);  // only the first of the two
    ASSERT_EQ(installedSlots.size(), 1u);
    EXPECT_EQ(installedSlots[0].slot, table_ + 4);
    EXPECT_EQ(installedSlots[0].previous, previous);
    EXPECT_EQ(installedSlots[0].replacement, replacement);
    EXPECT_EQ(protectionOf(table_), static_cast<DWORD>(PAGE_READONLY));

    EXPECT_FALSE(swapSlot(table_, previous, replacement));  // holds `other`, left alone
    EXPECT_EQ(readHost<HostAddress>(table_), other);
}

TEST_F(Patching, PlanSingleCallNeedsExactlyOneSite) {
    const HostAddress target = targets_ + 0x40, replacement = targets_ + 0x60;
    writeCall(code_ + 0x10, target);
    writeCall(code_ + 0x80, target);
    seal();

    std::vector<CallPatch> plan;
    EXPECT_FALSE(planSingleCall(plan, code_, code_ + 0x100, target, replacement));   // two sites
    EXPECT_FALSE(planSingleCall(plan, code_ + 0x20, code_ + 0x70, target, replacement));  // none
    EXPECT_FALSE(planSingleCall(plan, code_, code_ + 0x40, table_, replacement));   // target not code
    EXPECT_FALSE(planSingleCall(plan, code_, table_ + 0x10, target, replacement));  // range end not code
    EXPECT_TRUE(plan.empty());

    ASSERT_TRUE(planSingleCall(plan, code_, code_ + 0x40, target, replacement));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].site, code_ + 0x10);
    EXPECT_EQ(plan[0].target, target);
    EXPECT_EQ(plan[0].replacement, replacement);
    EXPECT_EQ(callTargetAt(code_ + 0x10), target);  // planning writes nothing
}

TEST_F(Patching, RollbackRestoresOnlyWhatStillHoldsOurValues) {
    const HostAddress original = targets_ + 0x10, ours = targets_ + 0x20, foreign = targets_ + 0x30;
    const HostAddress sites[] = {code_ + 0x10, code_ + 0x20, code_ + 0x30};
    for (HostAddress site : sites) writeCall(site, original);
    writeHost<HostAddress>(table_, original);
    writeHost<HostAddress>(table_ + 4, original + 1);
    seal();

    for (HostAddress site : sites) {
        ASSERT_TRUE(redirectCall(site, ours));
        installedCalls.push_back({site, original, ours});
    }
    ASSERT_TRUE(hookSlot(table_, 1, original, ours));
    ASSERT_TRUE(hookSlot(table_ + 4, 1, original + 1, ours + 1));
    // Another module lays its own patches over two of ours.
    ASSERT_TRUE(redirectCall(sites[1], foreign));
    ASSERT_TRUE(swapSlot(table_ + 4, ours + 1, foreign));

    rollbackAll();
    EXPECT_EQ(callTargetAt(sites[0]), original);
    EXPECT_EQ(callTargetAt(sites[1]), foreign);
    EXPECT_EQ(callTargetAt(sites[2]), original);
    EXPECT_EQ(readHost<HostAddress>(table_), original);
    EXPECT_EQ(readHost<HostAddress>(table_ + 4), foreign);
    EXPECT_TRUE(installedCalls.empty());
    EXPECT_TRUE(installedSlots.empty());
    EXPECT_EQ(protectionOf(code_), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(protectionOf(table_), static_cast<DWORD>(PAGE_READONLY));

    rollbackAll();  // a second rollback finds nothing to do
    EXPECT_EQ(callTargetAt(sites[1]), foreign);
}

}  // namespace
}  // namespace trevik

// Calls through HostRoutine and HostMethod reach a function with the game's conventions: on Win32
// a plain cdecl call, and a thiscall with the receiver in ECX.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host_process.h"

namespace trevik {
namespace {

std::int32_t combine(std::int32_t a, std::int32_t b) { return a * 100 + b; }

std::int32_t VELMAR_THISCALL offsetOf(HostAddress receiver, std::int32_t offset, float scale) {
    return static_cast<std::int32_t>(receiver) + static_cast<std::int32_t>(static_cast<float>(offset) * scale);
}

TEST(HostCalls, PlainAndMemberRoutines) {
    const HostRoutine<std::int32_t(std::int32_t, std::int32_t)> plain{hostAddressOf(&combine)};
    EXPECT_EQ(plain(7, 3), 703);
    const HostMethod<std::int32_t(HostAddress, std::int32_t, float)> member{hostAddressOf(&offsetOf)};
    EXPECT_EQ(member(0xB7CD98, 0x10, 2.0f), 0xB7CDB8);
    EXPECT_EQ(hostAddressOf(&combine), hostAddressOf(&combine));
    EXPECT_NE(hostAddressOf(&combine), hostAddressOf(&offsetOf));
}

}  // namespace
}  // namespace trevik

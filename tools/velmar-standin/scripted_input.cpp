#include "scripted_input.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "import_redirect.h"

namespace trevik::standin {
namespace {

struct ScriptedInput {
    std::uint64_t (*clockMs)() = nullptr;
    std::array<bool, 256> keys{};
    bool focus = true;
    HWND window = nullptr;
};

ScriptedInput& input() {
    static ScriptedInput instance;
    return instance;
}

// FILETIME counts 100 ns from 1601; the runtime's clocks count from 1970, this much later. The
// scripted milliseconds are the clock's time since its epoch.
constexpr std::uint64_t unixEpochAsFileTime = 116444736000000000ull;

void WINAPI scriptedSystemTime(LPFILETIME time) {
    const std::uint64_t ms = input().clockMs != nullptr ? input().clockMs() : 0;
    const std::uint64_t ticks = unixEpochAsFileTime + ms * 10000u;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

SHORT WINAPI scriptedKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return input().keys[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : SHORT{0};
}

HWND WINAPI scriptedForegroundWindow() { return input().focus ? input().window : nullptr; }

// The runtime looks up the precise system time by name where the system has it (on its first
// read of the clock, which comes after the redirection) and uses it instead of the imported one:
// that look-up gets the scripted clock too. Every other name, and every ordinal, goes on to the
// system's GetProcAddress.
FARPROC WINAPI scriptedProcAddress(HMODULE module, LPCSTR name) {
    const bool byName = (reinterpret_cast<std::uintptr_t>(name) >> 16) != 0;
    if (byName && std::strcmp(name, "GetSystemTimePreciseAsFileTime") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&scriptedSystemTime));
    return GetProcAddress(module, name);
}

}  // namespace

void setScriptedClock(std::uint64_t (*milliseconds)()) { input().clockMs = milliseconds; }
void setScriptedKey(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey <= 255) input().keys[static_cast<std::size_t>(virtualKey)] = down;
}
void setScriptedFocus(bool focus) { input().focus = focus; }
void setGameWindow(HWND window) { input().window = window; }

bool redirectToScriptedInput(HMODULE module) {
    const bool clock = redirectImport(module, "kernel32.dll", "GetSystemTimeAsFileTime",
                                      reinterpret_cast<void*>(&scriptedSystemTime)) != nullptr;
    const bool keys = redirectImport(module, "user32.dll", "GetAsyncKeyState",
                                     reinterpret_cast<void*>(&scriptedKeyState)) != nullptr;
    const bool focus = redirectImport(module, "user32.dll", "GetForegroundWindow",
                                      reinterpret_cast<void*>(&scriptedForegroundWindow)) != nullptr;
    const bool preciseClock = redirectImport(module, "kernel32.dll", "GetProcAddress",
                                             reinterpret_cast<void*>(&scriptedProcAddress)) != nullptr;
    return clock && preciseClock && keys && focus;
}

}  // namespace trevik::standin

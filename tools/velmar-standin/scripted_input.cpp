/*
 * Answers four Windows calls from one shared set of scripted values. The setters store the clock
 * source, keys, focus and window, and the WINAPI functions read them afresh on each call, so a
 * change shows at the module's next query. Calls the module makes before redirectToScriptedInput
 * has run, such as from its entry point, still reach the real functions.
 */
#include "scripted_input.h"

#include <array>
#include <cstdint>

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

// The plug-in's clock is the performance counter. The scripted one runs at 10 MHz, as most systems'
// counters do, and counts the scripted milliseconds.
constexpr std::uint64_t scriptedCounterFrequency = 10000000;

// Until a clock is set the counter reads 0. At 10,000 ticks per millisecond, 250 ms gives
// 2,500,000, which the caller divides by the frequency to get 0.25 s.
BOOL WINAPI scriptedCounter(LARGE_INTEGER* counter) {
    const std::uint64_t ms = input().clockMs != nullptr ? input().clockMs() : 0;
    counter->QuadPart = static_cast<LONGLONG>(ms * (scriptedCounterFrequency / 1000));
    return TRUE;
}

BOOL WINAPI scriptedCounterFrequencyOf(LARGE_INTEGER* frequency) {
    frequency->QuadPart = static_cast<LONGLONG>(scriptedCounterFrequency);
    return TRUE;
}

// The top bit reports a key as down. The low bit, which the real function may set for a press
// since the last call, stays clear.
SHORT WINAPI scriptedKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return input().keys[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : SHORT{0};
}

HWND WINAPI scriptedForegroundWindow() { return input().focus ? input().window : nullptr; }

}  // namespace

void setScriptedClock(std::uint64_t (*milliseconds)()) { input().clockMs = milliseconds; }
void setScriptedKey(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey <= 255) input().keys[static_cast<std::size_t>(virtualKey)] = down;
}
void setScriptedFocus(bool focus) { input().focus = focus; }
void setGameWindow(HWND window) { input().window = window; }

bool redirectToScriptedInput(HMODULE module) {
    // Each redirection is tried before the results are combined, so a false result can leave some
    // imports already pointing at the scripted versions.
    const bool counter = redirectImport(module, "kernel32.dll", "QueryPerformanceCounter",
                                        reinterpret_cast<void*>(&scriptedCounter)) != nullptr;
    const bool frequency = redirectImport(module, "kernel32.dll", "QueryPerformanceFrequency",
                                          reinterpret_cast<void*>(&scriptedCounterFrequencyOf)) != nullptr;
    const bool keys = redirectImport(module, "user32.dll", "GetAsyncKeyState",
                                     reinterpret_cast<void*>(&scriptedKeyState)) != nullptr;
    const bool focus = redirectImport(module, "user32.dll", "GetForegroundWindow",
                                      reinterpret_cast<void*>(&scriptedForegroundWindow)) != nullptr;
    return counter && frequency && keys && focus;
}

}  // namespace trevik::standin

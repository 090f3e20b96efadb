/*
 * Turns a processor fault inside the plug-in's module into one line appended to the log. While the
 * handler is registered, reportFault filters each exception by code and address, gathers the
 * running hook, weapon and clip into a FaultFacts, has formatFaultLine lay them out in a stack
 * buffer and passes that to writeReport. The log path and module range are stored before
 * registration, so nothing has to be looked up or allocated at fault time. On platforms other than
 * Windows only the formatting does anything.
 */
#include "hooks/fault_report.h"

#include <cstring>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "common/log.h"
#include "platform/windows_api.h"
#include "weapons/action_clips.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

// Appends to a fixed buffer, keeping one byte for the terminating zero.
struct LineBuffer {
    char* out;
    std::size_t capacity;
    std::size_t length = 0;

    // Characters that don't fit are dropped silently, and the zero is rewritten after each piece:
    // with a capacity of 4, "abcdef" leaves "abc" and a length of 3.
    void text(std::string_view piece) {
        for (const char c : piece)
            if (length + 1 < capacity) out[length++] = c;
        out[length] = '\0';
    }
    // Digits come out lowest first, are padded with zeros and then written backwards: 0x1A3 with a
    // minimum of 8 gives 0x000001A3, with a minimum of 1 gives 0x1A3. The minimum must not exceed
    // 8, the size of the digit array.
    void hex(std::uint32_t value, int minimumDigits) {
        char digits[8];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < 8);
        while (count < minimumDigits) digits[count++] = '0';
        text("0x");
        while (count > 0) text(std::string_view(&digits[--count], 1));
    }
};

// An empty result, as for the default of -1, makes formatFaultLine leave out the whole bracketed
// part, address included.
std::string_view accessName(int access) {
    switch (access) {
        case 0: return "reading";
        case 1: return "writing";
        case 8: return "executing";
        default: return {};
    }
}

}  // namespace

std::size_t formatFaultLine(const FaultFacts& facts, char* out, std::size_t capacity) {
    LineBuffer line{out, capacity};
    line.text("Diagnostics: fault ");
    line.hex(facts.code, 8);
    if (const std::string_view access = accessName(facts.access); !access.empty()) {
        line.text(" (");
        line.text(access);
        line.text(" ");
        line.hex(facts.dataAddress, 8);
        line.text(")");
    }
    line.text(" at Velmar.asi+");
    line.hex(facts.moduleOffset, 1);
    line.text(" in hook ");
    line.text(hookName(facts.hook));
    line.text(", weapon ");
    // The comparison also guards the table: weaponCount, meaning no weapon, is one past the last
    // valid index.
    line.text(facts.weapon < weaponCount ? weaponKeys[facts.weapon] : "none");
    line.text(", clip ");
    line.text(facts.clip.empty() ? "none" : facts.clip);
    return line.length;
}

#ifdef _WIN32
namespace {

PVOID handler = nullptr;
std::uintptr_t moduleStart = 0;
std::uintptr_t moduleEnd = 0;
wchar_t logPath[MAX_PATH] = {};
// Set by the first report and cleared only when startFaultReport registers a handler again.
volatile LONG reported = 0;

// The exceptions the processor raises; software ones (a C++ throw, a debugger's notice) are not faults.
bool hardwareFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_FLT_UNDERFLOW:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_STACK_OVERFLOW: return true;
        default: return false;
    }
}

// Straight to the file, flushed, with nothing but system calls: after a fault the heap, the
// runtime's state or most of the stack may be gone.
void writeReport(const char* text, std::size_t length) {
    // Append access puts each write at the end of the file, so the lines already logged stay; a
    // missing file is created.
    const HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

LONG CALLBACK reportFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    const auto at = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
    // The end is exclusive: with a base of 0x10000000 and a size of 0x5000, 0x10004FFF is reported
    // and 0x10005000 is passed on.
    if (!hardwareFault(record->ExceptionCode) || at < moduleStart || at >= moduleEnd) return EXCEPTION_CONTINUE_SEARCH;
    // One report: a handler further on may resume the faulting code, which may fault again.
    if (InterlockedExchange(&reported, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;
    FaultFacts facts;
    facts.code = record->ExceptionCode;
    facts.moduleOffset = static_cast<std::uint32_t>(at - moduleStart);
    // Only an access violation fills these two; other faults keep access at -1.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        facts.access = static_cast<int>(record->ExceptionInformation[0]);
        facts.dataAddress = static_cast<std::uint32_t>(record->ExceptionInformation[1]);
    }
    // Vectored handlers run before the stack unwinds, so no HookVisit destructor has yet put the
    // previous hook back.
    facts.hook = diagnostics.currentHook;
    if (firstPersonActive) {
        facts.weapon = activeWeaponIndex;
        if (weaponState.clip != nullptr) facts.clip = clipName(*weaponState.clip);
    }
    char line[256];
    writeReport(line, formatFaultLine(facts, line, sizeof line));
    // The game's own handlers, and in the end the system's, decide what happens now.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void startFaultReport(std::uintptr_t moduleBase, std::uint32_t moduleSize) noexcept {
    if (handler != nullptr || moduleSize == 0) return;
    try {
        const std::wstring path = (assetRoot() / L"Velmar.log").wstring();
        // The strict limit leaves room for the terminating zero, which the copy below includes.
        if (path.size() >= MAX_PATH) return;
        std::memcpy(logPath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    } catch (...) {
        return;
    }
    // Range, path and flag must be set before the handler is added, since a fault on any thread
    // can call it from then on.
    moduleStart = moduleBase;
    moduleEnd = moduleBase + moduleSize;
    reported = 0;
    // First in the chain: the report comes before any handler of the game's.
    handler = AddVectoredExceptionHandler(1, reportFault);
}

void stopFaultReport() noexcept {
    // Makes a stop without a start, or a second stop, harmless; clearing the handle afterwards
    // lets a later start register again.
    if (handler == nullptr) return;
    RemoveVectoredExceptionHandler(handler);
    handler = nullptr;
}
#else
void startFaultReport(std::uintptr_t, std::uint32_t) noexcept {}
void stopFaultReport() noexcept {}
#endif

}  // namespace trevik

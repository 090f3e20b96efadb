/*
 * Turns an unhandled exception into one line on stderr and exit status 1. reportCrashes stores the
 * callback and installs the filter, and the filter describes the fault, runs the callback and ends
 * the process.
 */
#include "crash_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_folder_process.h"
#include "platform/windows_api.h"

namespace trevik::standin {
namespace {

void (*runBeforeReport)() = nullptr;

LONG WINAPI crashed(EXCEPTION_POINTERS* exception) {
    char text[96];
    std::snprintf(text, sizeof text, "exception 0x%08lX at 0x%08lX",
                  static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress)));
    // The module the fault is in, when it is in one: the plug-in, the system's, or none (code that
    // was unloaded).
    HMODULE module = nullptr;
    // Stays as it is when the address lies in no module, so the line then ends in "(no module)"
    // with an empty offset.
    wchar_t path[MAX_PATH] = L"no module";
    char offset[16] = "";
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(exception->ExceptionRecord->ExceptionAddress), &module)) {
        // A fault at 0x10001234 in a module loaded at 0x10000000 gives the offset "+0x1234".
        GetModuleFileNameW(module, path, MAX_PATH);
        std::snprintf(offset, sizeof offset, "+0x%X",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress) -
                                            reinterpret_cast<std::uintptr_t>(module)));
    }
    if (runBeforeReport != nullptr) runBeforeReport();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the game crashed: %s (%s%s)\n",
                 std::filesystem::path(ownExecutablePath()).stem().string().c_str(), text,
                 std::filesystem::path(path).filename().string().c_str(), offset);
    // _Exit runs no destructors or atexit handlers in the broken process and need not flush
    // streams, hence the fflush of stdout above.
    std::_Exit(1);
}

}  // namespace

void reportCrashes(void (*beforeReport)()) {
    runBeforeReport = beforeReport;
    SetUnhandledExceptionFilter(crashed);
}

}  // namespace trevik::standin

#include "common/log.h"

#include <stdexcept>

#include "platform/windows_api.h"

namespace trevik {
namespace {

constexpr DWORD executablePathCapacity = 260;

}  // namespace

std::filesystem::path assetRoot() {
    wchar_t buffer[executablePathCapacity];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, executablePathCapacity);
    // A length of the whole buffer means the path was cut short.
    if (length == 0 || length >= executablePathCapacity)
        throw std::runtime_error("Could not find GTA San Andreas directory");
    return std::filesystem::path(std::wstring(buffer, length)).parent_path() / L"Velmar";
}

void writeLog(const char* text, std::size_t length) noexcept {
    try {
        const std::filesystem::path file = assetRoot() / L"Velmar.log";
        // Opened per message and shared for reading, so the log can be watched while the game runs.
        const HANDLE handle = CreateFileW(file.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        if (length > 0) WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
        WriteFile(handle, "\r\n", 2, &written, nullptr);
        CloseHandle(handle);
    } catch (...) {
        // The log is best effort: nothing reaches the caller.
    }
}

}  // namespace trevik

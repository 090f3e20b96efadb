// Modules, files, keys, focus and the clock of the simulated platform.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "platform/clock.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_objects.h"
#include "sim/platform/sim_platform.h"
#include "platform/linux/sim_windows.h"

namespace trevik::sim {

// The last-error value shared by the simulated calls; GetLastError and SetLastError below read and
// write it, and resetPlatform clears it.
extern DWORD lastErrorValue;
void resetRoutines();
void resetWaveOut();
void waveOutClockChanged();

namespace {

// A path where nothing exists, so that a test that did not set one writes no files.
constexpr wchar_t defaultExecutablePath[] = L"/nonexistent/GTA San Andreas/gta_sa.exe";
constexpr HostAddress defaultImageBase = 0x400000;
// The simulated foreground window and process; any distinct values do.
constexpr std::uintptr_t ourWindow = 0x10010;
constexpr std::uintptr_t otherWindow = 0x20020;
constexpr DWORD ourProcessId = 0x1234;
constexpr DWORD otherProcessId = 0x5678;

// The initial values are what a test starts from, since resetPlatform replaces the whole object.
struct PlatformState {
    std::wstring executablePath = defaultExecutablePath;
    HostAddress imageBase = defaultImageBase;
    std::array<bool, 256> keys{};
    bool foreground = true;
    std::uint64_t clockMs = 0;
    int disableThreadLibraryCalls = 0;
};

PlatformState& state() {
    static PlatformState instance;
    return instance;
}

// Open files: the simulated handle is the descriptor plus one, so that no handle is null.
HANDLE handleOf(int descriptor) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor) + 1); }
// The inverse of handleOf: descriptor 0 is handle 1 and back. Null and INVALID_HANDLE_VALUE would
// give -1 and -2, so callers rule them out first.
int descriptorOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1); }

}  // namespace

// Memory and routines are reset together because, after resetRoutines, the next codeAddressOf maps
// the plug-in module's region anew. The clock returns to 0 without notifying the sound device,
// which is replaced here as well.
void resetPlatform() {
    state() = PlatformState{};
    resetMemory();
    resetRoutines();
    resetWaveOut();
    resetObjects();
    lastErrorValue = ERROR_SUCCESS;
}

void setExecutablePath(std::wstring path) { state().executablePath = std::move(path); }
void setImageBase(HostAddress base) { state().imageBase = base; }

void setKeyDown(int virtualKey, bool down) {
    // Codes outside the table are ignored, matching GetAsyncKeyState, which reports them as not
    // pressed.
    if (virtualKey >= 0 && virtualKey < 256) state().keys[static_cast<std::size_t>(virtualKey)] = down;
}
void releaseAllKeys() { state().keys.fill(false); }
void setForeground(bool ours) { state().foreground = ours; }

// The simulated sound device plays in this time, so it hears of every change.
void setClockMs(std::uint64_t ms) {
    // Stored before the notification, because the device reads the time back through nowMs. The
    // clock may also go back; buffers already done stay done.
    state().clockMs = ms;
    waveOutClockChanged();
}
void advanceClockMs(std::uint64_t ms) {
    state().clockMs += ms;
    waveOutClockChanged();
}

int disableThreadLibraryCallsCount() { return state().disableThreadLibraryCalls; }

}  // namespace trevik::sim

namespace trevik {
// The clock the program sees. It stands still unless a test or Sleep moves it, so runs give the
// same times on every machine.
std::uint64_t nowMs() { return sim::state().clockMs; }
}  // namespace trevik

using namespace trevik::sim;

DWORD GetLastError() { return lastErrorValue; }
void SetLastError(DWORD error) { lastErrorValue = error; }

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    // As on Windows: a path that does not fit is cut to size - 1 characters, terminated, and the
    // call returns `size` with ERROR_INSUFFICIENT_BUFFER.
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::wstring& path = state().executablePath;
    // Equality is too long as well, since the terminator needs a place: a path of 10 characters
    // needs a size of 11. With size 5 the buffer gets 4 characters and the terminator, and 5 is
    // returned.
    if (path.size() >= size) {
        std::copy_n(path.begin(), size - 1, buffer);
        buffer[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    // Only the executable itself, asked for with a null name, is known; its handle is the image
    // base, as on Windows.
    if (name != nullptr) return nullptr;
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(state().imageBase));
}

BOOL DisableThreadLibraryCalls(HMODULE) {
    ++state().disableThreadLibraryCalls;
    return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }
DWORD GetCurrentProcessId() { return ourProcessId; }

// Translates the request into a POSIX open, so real files on the host are touched. Sharing mode,
// security, attributes and template are ignored.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    // Append access without general write access makes each write land at the end of the file,
    // wherever the position is. With GENERIC_WRITE as well, writing starts at the current
    // position.
    if ((access & FILE_APPEND_DATA) != 0 && (access & GENERIC_WRITE) == 0) flags |= O_APPEND;
    switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    const std::filesystem::path path(name);
    const int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0) {
        // A missing file is told apart from a missing folder by looking at the parent: it gives
        // ERROR_FILE_NOT_FOUND if the folder exists, ERROR_PATH_NOT_FOUND if not. Other causes
        // become ERROR_ACCESS_DENIED.
        SetLastError(errno == ENOENT ? (std::filesystem::exists(path.parent_path()) ? ERROR_FILE_NOT_FOUND
                                                                                    : ERROR_PATH_NOT_FOUND)
                                     : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return handleOf(descriptor);
}

BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An empty write succeeds without reaching the host's write.
    const ssize_t count = size == 0 ? 0 : ::write(descriptorOf(file), data, size);
    // Set before the failure test, so a failed write reports 0 bytes rather than leaving the
    // caller's variable as it was.
    if (written != nullptr) *written = count > 0 ? static_cast<DWORD>(count) : 0;
    if (count < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    // The order matters: the two special values are caught before descriptorOf and close see them.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::close(descriptorOf(handle)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

SHORT GetAsyncKeyState(int key) {
    if (key < 0 || key >= 256) return 0;
    // The top bit means held down, which makes the SHORT negative. The low bit, pressed since the
    // last call, is never set.
    return state().keys[static_cast<std::size_t>(key)] ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

HWND GetForegroundWindow() {
    return reinterpret_cast<HWND>(state().foreground ? ourWindow : otherWindow);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    if (window == nullptr) {
        if (processId != nullptr) *processId = 0;
        return 0;
    }
    // Any window other than ours counts as the other process's. Comparing the id of the foreground
    // window with GetCurrentProcessId thus tells whether the game has the focus, as setForeground
    // chose.
    const bool ours = reinterpret_cast<std::uintptr_t>(window) == ourWindow;
    if (processId != nullptr) *processId = ours ? ourProcessId : otherProcessId;
    return ours ? 0x100 : 0x200;
}

/*
 * Runs a session in a second process started from a temporary game folder. The first process makes
 * the folder, copies itself and the plug-in in, has the assets prepared, starts the copy, waits
 * for it and removes the folder. An environment variable, inherited by the copy, tells the two
 * processes apart, so it must be set before the copy starts.
 */
#include "game_folder_process.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "game_folder.h"
#include "platform/windows_api.h"

namespace trevik::standin {
namespace {

constexpr const wchar_t* gameFolderVariable = L"VELMAR_STANDIN_GAME_FOLDER";

std::filesystem::path makeGameFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::filesystem::path base = length > 0 ? std::filesystem::path(std::wstring(temp, length))
                                                  : std::filesystem::temp_directory_path();
    // create_directory returns false for a folder that already exists, such as one left by an
    // earlier process with the same id; after "-0" the loop then tries "-1".
    for (unsigned attempt = 0;; ++attempt) {
        const std::filesystem::path folder =
            base / ("velmar-standin-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

// The tool's name in its messages: the executable's name without its extension.
std::string toolName() { return std::filesystem::path(ownExecutablePath()).stem().string(); }

// Starts the copy in `folder` with this process's command line and standard handles.
int runCopy(const std::filesystem::path& folder) {
    const std::wstring exe = (folder / std::filesystem::path(ownExecutablePath()).filename()).wstring();
    // CreateProcessW may write to the command line it is given, so it gets a copy of its own.
    std::wstring commandLine = GetCommandLineW();
    SetEnvironmentVariableW(gameFolderVariable, folder.wstring().c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // Both processes write to the same handles, so text still buffered here has to go out before
    // the copy's.
    std::fflush(stdout);
    std::fflush(stderr);
    // The handles in `startup` reach the copy only because inheritance is TRUE. The null directory
    // keeps the current one, so relative paths on the command line still resolve.
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        std::fprintf(stderr, "%s: could not start the game in its folder (error %lu)\n", toolName().c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

std::wstring ownExecutablePath() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return buffer;
}

// With no buffer the call returns the size needed, terminator included, so a variable that is set
// gives at least 1.
bool insideGameFolder() { return GetEnvironmentVariableW(gameFolderVariable, nullptr, 0) != 0; }

int runInGameFolder(const simtool::SessionOptions& options) {
    const std::filesystem::path self = ownExecutablePath();
    const std::filesystem::path plugin = self.parent_path() / "Velmar.asi";
    // Checked before the folder is made, so this early return leaves nothing to remove.
    if (!std::filesystem::is_regular_file(plugin)) {
        std::fprintf(stderr, "%s: no Velmar.asi beside %s\n", toolName().c_str(), self.string().c_str());
        return 1;
    }
    const std::filesystem::path folder = makeGameFolder();
    // Remains 1 when a copy or the asset preparation throws; otherwise the copy's exit status
    // replaces it.
    int status = 1;
    try {
        std::filesystem::copy_file(self, folder / self.filename());
        std::filesystem::copy_file(plugin, folder / "Velmar.asi");
        simtool::prepareAssets(folder, options);
        status = runCopy(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: could not prepare the game folder: %s\n", toolName().c_str(), error.what());
    }
    std::error_code ignored;
    // Runs after success and failure alike, once runCopy has waited for the copy to end. With the
    // error_code, a folder that cannot be removed leaves the session's status unchanged.
    std::filesystem::remove_all(folder, ignored);
    return status;
}

}  // namespace trevik::standin

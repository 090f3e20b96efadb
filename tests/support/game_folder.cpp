/*
 * Points the path at the folder code under test will look in, and clears the asset folder there on
 * construction and destruction, so nothing left by an earlier run is picked up.
 */
#include "support/game_folder.h"

#include <system_error>

#include "platform/windows_api.h"
#ifndef _WIN32
#include "sim/platform/sim_platform.h"
#endif

namespace trevik::test {

GameFolder::GameFolder() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    path_ = std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    temporary_ = std::make_unique<TempDir>();
    path_ = temporary_->path();
    sim::setExecutablePath((path_ / "gta_sa.exe").wstring());
#endif
    // The error code overload keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(assetFolder(), ignored);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(assetFolder(), ignored);
}

std::filesystem::path GameFolder::createAssetFolder() const {
    std::filesystem::create_directories(assetFolder());
    return assetFolder();
}

}  // namespace trevik::test

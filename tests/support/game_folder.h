#pragma once
// The folder that holds the game executable during a test, for code that finds its files beside
// the executable (the asset root "Velmar", the log, the settings). On the simulated platform it is
// a fresh temporary folder that the simulated executable path points into; on Windows it is the
// folder of the test runner itself. The "Velmar" folder inside is removed at both ends of a test.

#include <filesystem>
#include <memory>

#include "support/temp_dir.h"

namespace trevik::test {

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / "Velmar", created on request.
    std::filesystem::path assetFolder() const { return path_ / "Velmar"; }
    std::filesystem::path createAssetFolder() const;

private:
    std::unique_ptr<TempDir> temporary_;  // simulated platform only
    std::filesystem::path path_;
};

}  // namespace trevik::test

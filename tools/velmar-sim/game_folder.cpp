#include "game_folder.h"

#include <system_error>

#include "support/sample_pack.h"

namespace trevik::simtool {

std::filesystem::path prepareAssets(const std::filesystem::path& gameFolder, const SessionOptions& options) {
    const std::filesystem::path assets = gameFolder / "Velmar";
    // A pack of the user's is copied, so the session's log and settings never land in it.
    if (options.pack)
        std::filesystem::copy(*options.pack, assets, std::filesystem::copy_options::recursive);
    else
        test::writeSamplePack(assets);
    if (options.ini)
        std::filesystem::copy_file(*options.ini, assets / "Velmar.ini",
                                   std::filesystem::copy_options::overwrite_existing);
    std::error_code ignored;
    std::filesystem::remove(assets / "Velmar.log", ignored);
    return assets / "Velmar.log";
}

}  // namespace trevik::simtool

// The log beside the game: appended, CR LF, never creating the folder, never throwing.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/log.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

TEST(Log, AppendsLinesInCallOrder) {
    const test::GameFolder game;
    const std::filesystem::path folder = game.createAssetFolder();
    EXPECT_EQ(assetRoot(), game.assetFolder());
    test::writeTextFile(folder / "Velmar.log", "earlier run\r\n");
    writeLog("First-person mode enabled.");
    writeLog("", 0);
    writeLog("abc\0def", 7);  // bytes as given, zero included
    writeLog("First-person mode disabled.");
    EXPECT_EQ(test::readTextFile(folder / "Velmar.log"),
              std::string("earlier run\r\nFirst-person mode enabled.\r\n\r\nabc\0def\r\nFirst-person mode disabled.\r\n", 81));
}

TEST(Log, WithoutTheFolderNothingIsCreated) {
    const test::GameFolder game;
    writeLog("lost");
    EXPECT_FALSE(std::filesystem::exists(game.assetFolder()));
}

}  // namespace
}  // namespace trevik

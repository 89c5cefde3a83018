// The game executable's --assets-dir names the folder of every shipped file, client.conf included (before it
// only PV_ASSETS_DIR did).

#include "client/runner/GameCommandLine.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Tests the flag from both ends: one test runs the game executable through the shell and searches
// its output for a complaint about a planted configuration file, the other parses argument lists
// in-process.
TEST(AssetsDirTest, TheClientConfigurationIsReadFromTheAssetsFolderGiven)
{
    pv::testing::TempDir folder;
    const std::filesystem::path assets = folder.GetPath() / "assets";
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "client.conf") << "# a test configuration\nthis line has no equals sign\n";
    const std::filesystem::path log = folder.GetPath() / "run.log";
    // 2>&1 must follow the redirection to the log, or stderr would miss the file.
    const std::string command =
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + PV_GAME_EXECUTABLE +
        "' --headless --scene GamePlayScene --param mode=Challenge --frames 2 --no-draw"
        " --assets-dir '" +
        assets.string() + "' --data-dir '" + (folder.GetPath() / "data").string() + "' >'" + log.string() +
        "' 2>&1";
    // Waits for the game to exit, so the log is complete when read; the malformed line must not
    // fail the run.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("configuration line 2 has no '='"), std::string::npos) << text.str();
}

TEST(AssetsDirTest, TheFolderIsTakenFromTheEnginesFlag)
{
    GameCommandLine line;
    // Parse returns an error message, so an empty optional means success.
    ASSERT_FALSE(line.Parse({"--seed", "3", "--assets-dir", "/x/assets"}));
    EXPECT_EQ(line.Run().app.assetsDir, std::filesystem::path("/x/assets"));
    GameCommandLine missing;
    EXPECT_EQ(missing.Parse({"--assets-dir"}).value_or(""), "--assets-dir needs a value");
    GameCommandLine none;
    ASSERT_FALSE(none.Parse({"--data-dir", "/d"}));
    EXPECT_TRUE(none.Run().app.assetsDir.empty()) << "the default folder";
}

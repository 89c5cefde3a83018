// The game executable's headless runner, run as a person or a script runs it: its exit code, capture and
// report, the report's repeatability, and a long simulated game that must not pile up objects.

#include "engine/testing/TempDir.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct GameRun
{
    int exitCode = -1;
    std::string report;
    nlohmann::json json;
};

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

GameRun RunGame(const std::filesystem::path& folder, const std::string& arguments, const std::string& name,
                const std::string& audio = "SDL_AUDIODRIVER=dummy")
{
    const std::filesystem::path report = folder / (name + ".json");
    // The game opens the lobby unless a scene is named: these runs play.
    const std::string scene = arguments.find("--scene") == std::string::npos ? "--scene GamePlayScene " : "";
    const std::string command = "SDL_VIDEODRIVER=dummy " + audio + " " + Quote(PV_GAME_EXECUTABLE) +
                                " --headless --data-dir " + Quote((folder / (name + "-data")).string()) +
                                " --report " + Quote(report.string()) + " " + scene + arguments + " >" +
                                Quote((folder / (name + ".log")).string()) + " 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(report, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.report = text.str();
    if (!run.report.empty())
        run.json = nlohmann::json::parse(run.report);
    return run;
}
} // namespace

TEST(RunnerProcessTest, AThirtySecondChallengeRunCapturesTheFieldAndSpawnsFiveRows)
{
    pv::testing::TempDir folder;
    const std::filesystem::path png = folder.GetPath() / "p.png";
    const GameRun run =
        RunGame(folder.GetPath(),
                "--scene GamePlayScene --param mode=Challenge --seed 7 --seconds 30 --no-draw --capture " +
                    Quote(png.string()),
                "challenge");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.json["rows_spawned"], 5); // 0.15 s, 6.15 s, ... 24.15 s
    EXPECT_GT(run.json["lasers_fired"].get<int>(), 5);
    EXPECT_EQ(run.json["pool_size"].get<int>(), std::max(20, run.json["max_lasers_in_flight"].get<int>()));
    EXPECT_NEAR(run.json["game_seconds"].get<double>(), 30.0, 0.05);
    SDL_Surface* image = IMG_Load(png.string().c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 450);
    EXPECT_EQ(image->h, 800);
    SDL_FreeSurface(image);
}

TEST(RunnerProcessTest, TimeAttackSpawnsSixRowsInThirtySeconds)
{
    pv::testing::TempDir folder;
    const GameRun run =
        RunGame(folder.GetPath(), "--param 'mode=Time Attack' --seed 7 --seconds 30 --no-draw", "ta");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.json["rows_spawned"], 6);
}

TEST(RunnerProcessTest, TheSameSeedGivesTheSameReportByteForByte)
{
    pv::testing::TempDir folder;
    const std::string arguments =
        "--scene GamePlayScene --param mode=Challenge --seed 11 --seconds 20 --autoplay";
    const GameRun first = RunGame(folder.GetPath(), arguments, "first");
    const GameRun second = RunGame(folder.GetPath(), arguments + " --no-draw", "second");
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_FALSE(first.report.empty());
    EXPECT_EQ(first.report, second.report); // drawing or not, the game is the same
    const GameRun other = RunGame(
        folder.GetPath(),
        "--scene GamePlayScene --param mode=Challenge --seed 12 --seconds 20 --autoplay --no-draw", "other");
    EXPECT_NE(first.report, other.report);
}

TEST(RunnerProcessTest, TenMinutesOfChallengeKeepTheNumberOfObjectsBounded)
{
    pv::testing::TempDir folder;
    const GameRun start =
        RunGame(folder.GetPath(), "--param mode=Challenge --seed 5 --seconds 5 --no-draw", "start");
    const GameRun longRun =
        RunGame(folder.GetPath(), "--param mode=Challenge --seed 5 --seconds 600 --no-draw", "long");
    ASSERT_EQ(longRun.exitCode, 0);
    EXPECT_GT(longRun.json["bricks_broken"].get<int>() + longRun.json["enemies_destroyed"].get<int>(), 0);
    // Beyond the scene itself, a field holds a dozen rows of seven blocks with their few children each;
    // blocks that break or leave the screen are removed, so the hundred rows of ten minutes never add more
    // than one full field (a block left behind would add thousands).
    const int scene = start.json["live_objects"].get<int>();
    EXPECT_LT(longRun.json["max_live_objects"].get<int>(), scene + 800);
    EXPECT_LE(longRun.json["live_objects"].get<int>(), longRun.json["max_live_objects"].get<int>());
}

TEST(RunnerProcessTest, AnAutoplayGameRecordedByTheDiskDriverHasNoSampleAtFullScale)
{
    // SDL's disk driver writes the mix a headless run makes, in step with the game's clock: two minutes of
    // busy autoplay (enough to clip some 2,000 samples without headroom) and not one sample at full scale.
    pv::testing::TempDir folder;
    const std::filesystem::path mix = folder.GetPath() / "mix.raw";
    const GameRun run =
        RunGame(folder.GetPath(),
                "--param mode=Challenge --seed 7 --autoplay --continue decline --seconds 120 --no-draw",
                "recorded", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Quote(mix.string()));
    ASSERT_EQ(run.exitCode, 0);
    std::ifstream in(mix, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t sample = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);
    const double seconds = static_cast<double>(samples.size()) / 2.0 / 44100.0;
    EXPECT_NEAR(seconds, run.json["game_seconds"].get<double>(), 0.1) << "as long as the game it recorded";
    const auto fullScale = std::count_if(samples.begin(), samples.end(),
                                         [](std::int16_t s) { return s >= 32767 || s <= -32767; });
    const int peak =
        std::abs(*std::max_element(samples.begin(), samples.end(),
                                   [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); }));
    EXPECT_EQ(fullScale, 0);
    EXPECT_GT(peak, 8000) << "a loud game, not a silent file";
}

TEST(RunnerProcessTest, ABadArgumentIsRefusedWithUsage)
{
    pv::testing::TempDir folder;
    EXPECT_EQ(RunGame(folder.GetPath(), "--seconds soon", "bad").exitCode, 2);
    // An unknown scene or a target beyond the size bound is bad input too.
    EXPECT_EQ(RunGame(folder.GetPath(), "--scene NoSuchScene --seconds 1", "missing").exitCode, 2);
    EXPECT_EQ(RunGame(folder.GetPath(), "--size 450x16384 --seconds 1", "tall").exitCode, 2);
    EXPECT_EQ(RunGame(folder.GetPath(), "--size 46341x46341 --seconds 1", "huge").exitCode, 2);
}

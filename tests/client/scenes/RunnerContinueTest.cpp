// A whole game through the loading scene, run as a person or a script runs the game executable: the runner
// answers the continue offer through the continue screen's buttons, the placeholder video plays to its
// reward or does not, and the report and the analytics file tell how the game ended.

#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct GameRun
{
    int exitCode = -1;
    nlohmann::json report;
    std::vector<std::string> events; ///< the analytics file's event names, in order
};

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

GameRun Play(const std::filesystem::path& folder, const std::string& arguments)
{
    const std::filesystem::path data = folder / "data";
    const std::filesystem::path report = folder / "report.json";
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + Quote(PV_GAME_EXECUTABLE) +
        " --headless --scene ChallengeMode --param mode=Challenge --seed 5 --seconds 400"
        " --no-draw --data-dir " +
        Quote(data.string()) + " --report " + Quote(report.string()) + " " + arguments + " >" +
        Quote((folder / "run.log").string()) + " 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(report);
    if (in)
        run.report = nlohmann::json::parse(in);
    std::ifstream analytics(data / "analytics.jsonl");
    for (std::string line; std::getline(analytics, line);)
        run.events.push_back(nlohmann::json::parse(line)["event"]);
    return run;
}
} // namespace

TEST(RunnerContinueTest, TheContinueScreenAnswersTheOfferAndTheGameEndsAsItsAnswerSays)
{
    struct Case
    {
        const char* arguments;
        const char* state;
        int continues;
        int videoContinues;
        bool resultPopup;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"--continue video",
         "game_over",
         1,
         1,
         true,
         {"login", "GetBomb_with_Video_Ad_ingame", "Check_Global_Ranking"}},
        {"--continue decline", "game_over", 0, 0, true, {"login", "Check_Global_Ranking"}},
        {"--continue video --ads skip", "continue_offered", 1, 0, false, {"login"}},
        {"--continue video --ads fail", "continue_offered", 0, 0, false, {"login"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        pv::testing::TempDir folder;
        const GameRun run = Play(folder.GetPath(), c.arguments);
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_TRUE(run.report.is_object());
        EXPECT_EQ(run.report["state"], c.state);
        EXPECT_EQ(run.report["continues"], c.continues);
        const nlohmann::json& screens = run.report["screens"];
        EXPECT_EQ(screens["video_continues"], c.videoContinues);
        EXPECT_EQ(screens["result_popup"], c.resultPopup);
        EXPECT_EQ(screens["new_record"], c.resultPopup) << "a first game beats the empty best";
        EXPECT_EQ(run.events, c.events);
    }
}

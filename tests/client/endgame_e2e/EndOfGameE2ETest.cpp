// The end of a game from outside. A Time Attack game is played headless to its end against the project's own
// account server (in process, on a free loopback port, SQLite): the game submits its stored best with
// "inputrank", and the server's board then holds that score for this week. The game executable's runner is
// run as a script runs it: it answers the continue offer, reports how the game ended, and plays a stage.

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/online/AccountSecret.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/scenes/GameRunner.h"
#include "client/scenes/RunReport.h"
#include "client/screens/ResultController.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/testing/TempDir.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "server/app/Clock.h"
#include "server/app/ServerApp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
/// The project's account server, in process, on a free port with a fresh SQLite file.
class AccountServer
{
public:
    explicit AccountServer(const std::filesystem::path& folder)
    {
        pv::server::ServerConfig config;
        config.http.port = 0;
        config.http.threads = 8;
        config.http.ipRate = 0.0;
        config.http.keepAliveTimeoutSeconds = 1; // the client keeps its connection: do not hold the stop
        config.commands.userRate = 0.0;
        config.database = "sqlite:" + (folder / "server.db").string();
        m_app = std::make_unique<pv::server::ServerApp>(config, m_clock);
        m_port = m_app->Start();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    pv::server::SystemClock m_clock;
    std::unique_ptr<pv::server::ServerApp> m_app;
    int m_port = 0;
};

/// A loopback port nobody listens on.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class TimeAttackAgainstTheServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = {CDefine::ACCOUNT_URL, CDefine::TIME_URL1, CDefine::TIME_URL11, CDefine::TIME_URL12,
                   CDefine::TIME_URL13};
        CDefine::ACCOUNT_URL = m_server.Base() + std::string(CDefine::ACCOUNT_PATH);
        for (std::string* url :
             {&CDefine::TIME_URL1, &CDefine::TIME_URL11, &CDefine::TIME_URL12, &CDefine::TIME_URL13})
            *url = m_server.Base() + std::string(CDefine::TIME_PATH);
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        CRankingWeek::ResetRun();
        GameManager::isGameOver = false;
        GameManager::isGameContinuedCount = 0;
    }
    void TearDown() override
    {
        m_runner.reset();
        AndroidManager::SetActivity(nullptr);
        CDefine::ACCOUNT_URL = m_saved[0];
        CDefine::TIME_URL1 = m_saved[1];
        CDefine::TIME_URL11 = m_saved[2];
        CDefine::TIME_URL12 = m_saved[3];
        CDefine::TIME_URL13 = m_saved[4];
        CDefine::lUserSeq = 0;
        CRankingWeek::ResetRun();
    }

    pv::Engine& Engine() { return m_runner->GetEngine(); }
    CWebManager& Web() { return *CSingletonScene<CWebManager>::newInstance(); }
    /// Steps the engine (also once the run is over), giving the server a moment each frame, until the
    /// condition holds; false after 10 s of wall time.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_runner->GetApp().StepFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    /// Logs the device in as the lobby does and keeps the account and its secret.
    void LogIn(const std::string& device)
    {
        WebForm form;
        form.AddField("cmd", "login").AddField("id", device).AddField("storetype", std::int64_t{0});
        form.AddField("country", "KR").AddField("language", "ko");
        bool done = false;
        Web().StartSend(
            CDefine::ACCOUNT_URL, form,
            [&](const std::string& text)
            {
                const std::optional<ReplyReader> reply = ReplyReader::Parse(text);
                ASSERT_TRUE(reply);
                CDefine::lUserSeq = reply->At(0).At(0).Int64("lUserSeq");
                ASSERT_TRUE(AccountSecret::TakeFromLoginReply(text));
                done = true;
            },
            false, 10700, 0.0f);
        ASSERT_TRUE(FramesUntil([&] { return done; }));
    }
    /// Sends "inputrank" for Time Attack as the lobby does and gives back the reply.
    CRankingReply AskTheBoard()
    {
        std::optional<CRankingReply> reply;
        WebForm form = CRankingCommand::MakeForm(CRankingCommand::kModeTimeAttack);
        if (std::none_of(form.Fields().begin(), form.Fields().end(),
                         [](const WebForm::Field& field)
                         { return field.first == AccountSecret::kFormField; }))
            AccountSecret::AddTo(form);
        Web().StartSend(
            CDefine::ACCOUNT_URL, form, [&](const std::string& text) { reply = CRankingReply::Parse(text); },
            false, CRankingCommand::kProcessNum, 0.0f);
        EXPECT_TRUE(FramesUntil([&] { return reply.has_value(); }));
        return reply.value_or(CRankingReply{});
    }

    pv::testing::TempDir m_folder;
    AccountServer m_server{m_folder.GetPath()};
    std::shared_ptr<ScriptedPlugin> m_plugin = std::make_shared<ScriptedPlugin>();
    std::unique_ptr<GameRunner> m_runner;
    std::vector<std::string> m_saved;
};
} // namespace

TEST_F(TimeAttackAgainstTheServer, AGamePlayedToItsEndPutsItsScoreOnThisWeeksBoard)
{
    RunOptions options;
    options.app.headless = true;
    options.app.dataDir = m_folder.GetPath() / "game";
    options.app.seed = 3;
    options.seconds = 1000.0;
    options.noDraw = true;
    options.scene = "GamePlayScene";
    options.params["mode"] = "Time Attack";
    options.continueAnswer = "decline";
    m_runner = std::make_unique<GameRunner>(options);
    ASSERT_TRUE(m_runner->Init());

    // The lobby's part, with the game held still: the account, then the week key of the first board reply.
    Engine().GetClock().SetTimeScale(0.0f);
    LogIn("endgame-e2e-device");
    ASSERT_NE(CDefine::lUserSeq, 0);
    const CRankingReply first = AskTheBoard();
    ASSERT_TRUE(first.user);
    ASSERT_EQ(CRankingWeek::Apply(first.user->strWeekly), CRankingWeek::EWeekCheck::NewWeek);
    const std::int32_t week = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    Engine().GetClock().SetTimeScale(1.0f);

    // The game, to its end.
    while (m_runner->StepFrame())
    {
    }
    ASSERT_EQ(RunReport::GameState(Engine()), RunReport::kStateGameOver);
    const std::int32_t best = CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST);
    ASSERT_GT(best, 0);
    ASSERT_EQ(BigIntToInt32(ScoreManager::totalScore), best);
    EXPECT_EQ(ScoreManager::iRankSubmissions, 1);

    // The submission's reply arrives: the result popup (shown by the decline) shows the weekly rank and its
    // gold medal; the reply names the same week, so the stored best stays.
    const GameCore::ResultController* result = Engine().FindObjectOfType<GameCore::ResultController>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->globalRankingValue->GetText(), GameCore::ResultController::kRankPending);
    ASSERT_TRUE(FramesUntil([&] { return result->Rank() == 1; }));
    EXPECT_EQ(result->globalRankingValue->GetText(), "1");
    EXPECT_EQ(result->myRankObj->GetComponent<pv::UIImage>()->GetColor(), GameCore::ResultController::kGold);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), week);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST), best);

    // The board holds the score for this week.
    const CRankingReply board = AskTheBoard();
    ASSERT_TRUE(board.user);
    EXPECT_EQ(board.user->ThisWeekRank, 1);
    EXPECT_EQ(board.user->ThisWeekPoint, best);
    ASSERT_FALSE(board.thisWeekRankList.empty());
    EXPECT_EQ(board.thisWeekRankList.front().lUserSeq, CDefine::lUserSeq);
    EXPECT_EQ(board.thisWeekRankList.front().iScore, best);
}

// ---- the runner as a process
// ---------------------------------------------------------------------------------

namespace
{
nlohmann::json RunGame(const std::filesystem::path& folder, const std::string& arguments,
                       const std::string& name)
{
    const std::filesystem::path report = folder / (name + ".json");
    // No account server answers on this port: the ranking submission fails and changes nothing.
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(PV_GAME_EXECUTABLE) +
        "' --account-server=http://127.0.0.1:" + std::to_string(UnusedPort()) +
        " --headless --no-draw --data-dir '" + (folder / (name + "-data")).string() + "' --report '" +
        report.string() + "' " + arguments + " >'" + (folder / (name + ".log")).string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    std::ifstream in(report, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().empty() ? nlohmann::json() : nlohmann::json::parse(text.str());
}
} // namespace

TEST(EndOfGameRunnerTest, TheContinueAnswerDecidesHowATimeAttackRunEnds)
{
    pv::testing::TempDir folder;
    const std::string game = "--scene GamePlayScene --param 'mode=Time Attack' --seed 3 --seconds 200";
    const nlohmann::json offered = RunGame(folder.GetPath(), game, "offered");
    EXPECT_EQ(offered["state"], "continue_offered");
    EXPECT_EQ(offered["continues"], 0);
    EXPECT_EQ(offered["inputrank_sent"], false);

    const nlohmann::json declined = RunGame(folder.GetPath(), game + " --continue decline", "decline");
    EXPECT_EQ(declined["state"], "game_over");
    EXPECT_TRUE(declined["game_over_reason"] == "time" || declined["game_over_reason"] == "line");
    EXPECT_EQ(declined["continues"], 0);
    EXPECT_EQ(declined["inputrank_sent"], true);
    EXPECT_EQ(declined["best_stored"], declined["score"]);
    EXPECT_EQ(declined["score"], offered["score"]);

    const nlohmann::json video = RunGame(folder.GetPath(), game + " --continue video", "video");
    EXPECT_EQ(video["state"], "game_over");
    EXPECT_EQ(video["continues"], 1);
    EXPECT_GT(video["game_seconds"].get<double>(), declined["game_seconds"].get<double>());
    EXPECT_FALSE(video.contains("stage"));
}

TEST(EndOfGameRunnerTest, AStageRunReportsItsStageAndResult)
{
    pv::testing::TempDir folder;
    const nlohmann::json stage =
        RunGame(folder.GetPath(),
                "--scene StagePlayScene --param stage=1 --seed 5 --seconds 300 --autoplay --continue decline",
                "stage");
    EXPECT_EQ(stage["stage"], 1);
    EXPECT_EQ(stage["stage_result"], "cleared");
    EXPECT_EQ(stage["state"], "game_over");
    EXPECT_EQ(stage["game_over_reason"], "stage_cleared");
    EXPECT_EQ(stage["best_stored"], stage["score"]);
    EXPECT_EQ(stage["inputrank_sent"], false);
}

TEST(EndOfGameRunnerTest, AnUnknownContinueAnswerIsRefused)
{
    std::string error;
    EXPECT_FALSE(RunOptions::Parse({"--headless", "--seconds", "1", "--continue", "maybe"}, error));
    EXPECT_NE(error.find("--continue"), std::string::npos);
    EXPECT_FALSE(RunOptions::Parse({"--headless", "--seconds", "1", "--continue"}, error));
}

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
#include "client/online/PendingRankSubmissions.h"
#include "client/online/RankSubmission.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/runner/GameRunner.h"
#include "client/runner/RunReport.h"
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
/// The project's account server, in process, on a free port with a fresh SQLite file. It can be stopped as
/// a killed server stops, and started again on the same port and file.
class AccountServer
{
public:
    explicit AccountServer(const std::filesystem::path& folder)
    {
        m_config.http.port = 0;
        m_config.http.threads = 8;
        m_config.http.ipRate = 0.0;
        m_config.http.keepAliveTimeoutSeconds = 1; // the client keeps its connection: do not hold the stop
        m_config.commands.userRate = 0.0;
        m_config.database = "sqlite:" + (folder / "server.db").string();
        Start();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void Stop() { m_app.reset(); }
    void Start()
    {
        m_config.http.port = m_port;
        m_app = std::make_unique<pv::server::ServerApp>(m_config, m_clock);
        m_port = m_app->Start();
    }

private:
    pv::server::ServerConfig m_config;
    pv::server::SystemClock m_clock;
    std::unique_ptr<pv::server::ServerApp> m_app;
    int m_port = 0;
};

nlohmann::json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().empty() ? nlohmann::json() : nlohmann::json::parse(text.str());
}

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

    /// A headless Time Attack game without drawing, declining the continue offer, reporting to `name`.json.
    void OpenTimeAttack(const std::string& name)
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
        options.report = m_folder.GetPath() / (name + ".json");
        m_runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(m_runner->Init());
    }
    /// Logs in and takes the week key of a first board reply, with the game held still, as the lobby does
    /// before a game.
    void PrepareAsTheLobbyDoes()
    {
        Engine().GetClock().SetTimeScale(0.0f);
        LogIn("endgame-e2e-device");
        ASSERT_NE(CDefine::lUserSeq, 0);
        const CRankingReply first = AskTheBoard();
        ASSERT_TRUE(first.user);
        ASSERT_EQ(CRankingWeek::Apply(first.user->strWeekly), CRankingWeek::EWeekCheck::NewWeek);
        Engine().GetClock().SetTimeScale(1.0f);
    }
    /// Plays until game second `seconds`.
    void PlayUntil(double seconds)
    {
        while (Engine().GetClock().GetTime() < seconds && m_runner->StepFrame())
        {
        }
    }
    /// Plays to the run's end; the report it writes.
    nlohmann::json PlayToTheEnd()
    {
        while (m_runner->StepFrame())
        {
        }
        EXPECT_TRUE(m_runner->Finish());
        return ReadJson(m_runner->GetOptions().report);
    }
    const GameCore::ResultController* Result()
    {
        return Engine().FindObjectOfType<GameCore::ResultController>();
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
        CRankingCommand::Send(Web(), CRankingCommand::kModeTimeAttack,
                              [&](const std::string& text) { reply = CRankingReply::Parse(text); });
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
    OpenTimeAttack("board");
    PrepareAsTheLobbyDoes();
    const std::int32_t week = CDefine::GetSettingInt(CDefine::KEY_WEEK);

    // The game, to its end.
    const nlohmann::json report = PlayToTheEnd();
    ASSERT_EQ(RunReport::GameState(Engine()), RunReport::kStateGameOver);
    const std::int32_t best = CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST);
    ASSERT_GT(best, 0);
    ASSERT_EQ(BigIntToInt32(ScoreManager::totalScore), best);
    EXPECT_EQ(ScoreManager::iRankSubmissions, 1);

    // The run has waited for the submission's answer: the result popup (shown by the decline) shows the
    // weekly rank and its gold medal, and the report tells it; the reply names the same week, so the stored
    // best stays.
    const GameCore::ResultController* result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Rank(), 1);
    EXPECT_EQ(result->globalRankingValue->GetText(), "1");
    EXPECT_EQ(result->myRankObj->GetComponent<pv::UIImage>()->GetColor(), GameCore::ResultController::kGold);
    EXPECT_EQ(report["inputrank_sent"], true);
    EXPECT_EQ(report["inputrank_answered"], true);
    EXPECT_EQ(report["inputrank_rank"], 1);
    EXPECT_EQ(report["screens"]["weekly_rank"], 1);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), week);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST), best);
    EXPECT_FALSE(Web().PendingRanks().Kept(CRankingCommand::kModeTimeAttack)) << "nothing left to send";

    // The board holds the score for this week.
    const CRankingReply board = AskTheBoard();
    ASSERT_TRUE(board.user);
    EXPECT_EQ(board.user->ThisWeekRank, 1);
    EXPECT_EQ(board.user->ThisWeekPoint, best);
    ASSERT_FALSE(board.thisWeekRankList.empty());
    EXPECT_EQ(board.thisWeekRankList.front().lUserSeq, CDefine::lUserSeq);
    EXPECT_EQ(board.thisWeekRankList.front().iScore, best);
}

TEST_F(TimeAttackAgainstTheServer, ABestMadeWhileTheServerIsAwayReachesTheBoardOnceItIsBack)
{
    OpenTimeAttack("away");
    PrepareAsTheLobbyDoes();
    PlayUntil(5.0);
    m_server.Stop(); // killed during the game

    const nlohmann::json report = PlayToTheEnd();
    ASSERT_EQ(RunReport::GameState(Engine()), RunReport::kStateGameOver);
    const std::int32_t best = CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST);
    ASSERT_GT(best, 0);
    EXPECT_EQ(report["inputrank_sent"], true);
    EXPECT_EQ(report["inputrank_answered"], false) << "no answer came";
    EXPECT_TRUE(report["inputrank_rank"].is_null());
    const GameCore::ResultController* result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->globalRankingValue->GetText(), GameCore::ResultController::kRankPending);
    // Kept in the settings store, so a restart would keep it too.
    const std::optional<RankSubmission> kept = Web().PendingRanks().Kept(CRankingCommand::kModeTimeAttack);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->score, best);
    EXPECT_EQ(RankSubmission::Parse(CDefine::GetSettingText(CDefine::KEY_PENDING_RANK_TIMEATTACK)), kept);

    // The server comes back while the result screen shows: the game notices, sends the kept submission once,
    // and the result screen shows the rank the answer gives.
    m_server.Start();
    ASSERT_TRUE(FramesUntil([&] { return result->Rank().has_value(); })) << "the submission never went again";
    EXPECT_EQ(result->globalRankingValue->GetText(), "1");
    EXPECT_FALSE(Web().PendingRanks().Kept(CRankingCommand::kModeTimeAttack));
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_PENDING_RANK_TIMEATTACK), "");
    const CRankingReply board = AskTheBoard();
    ASSERT_TRUE(board.user);
    EXPECT_EQ(board.user->ThisWeekPoint, best);
    const std::vector<std::string> lines = pv::Log::GetRecentLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("goes once more") != std::string::npos; }),
              1)
        << "sent once";
}

TEST_F(TimeAttackAgainstTheServer, AServerClockThatFirstAnswersDuringTheGameLeavesTheGamesOwnSpan)
{
    OpenTimeAttack("clock");
    PrepareAsTheLobbyDoes();
    PlayUntil(10.0);
    ASSERT_FALSE(Web().HasServerTime()) << "the play scene opened directly asks for no time";
    Web().TimeServer();
    ASSERT_TRUE(FramesUntil([&] { return Web().HasServerTime(); }));
    ASSERT_GE(Web().GetServerTime().Year(), 2020) << "the server clock jumped from the least date";

    PlayToTheEnd();
    const std::string span = CDefine::GetSettingText(CDefine::KEY_TIMEATTACK_SERVER_TIMER);
    const std::int32_t realSeconds = CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_SCALED_TIMER);
    ASSERT_GT(realSeconds, 10);
    ASSERT_TRUE(span.starts_with("0001-01-01 00:")) << span;
    const int seconds = std::stoi(span.substr(14, 2)) * 60 + std::stoi(span.substr(17, 2));
    EXPECT_LE(std::abs(seconds - realSeconds), 1) << span << " against " << realSeconds << " s of real time";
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
    return ReadJson(report);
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
    EXPECT_EQ(declined["inputrank_answered"], false) << "nobody answers on that port";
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

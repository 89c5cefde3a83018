#include "client/runner/GameRunner.h"

#include "client/core/CScene.h"
#include "client/core/CSingletonScene.h"
#include "client/game/AutoPlayer.h"
#include "client/game/GameOverChecker.h"
#include "client/game/ScoreManager.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CWebManager.h"
#include "client/platform/AdServices.h"
#include "client/runner/StressScene.h"
#include "client/scenes/GameScenes.h"
#include "client/scenes/PlayEffects.h"
#include "client/screens/SavingNotice.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>

#include <fstream>
#include <thread>

GameRunner::GameRunner(RunOptions options) : m_options(std::move(options))
{
    if (m_options.scene.empty())
        m_options.scene = GameScenes::kDefaultScene;
    if (m_options.app.headless && m_options.app.frames <= 0)
        m_options.app.frames = m_options.FrameCap();
}

bool GameRunner::LoadReplay()
{
    m_replay = ReplayFile::Load(m_options.replay, m_error);
    if (!m_replay)
    {
        pv::Log::Error("prismvolley: " + m_error);
        return false;
    }
    // The recorded game decides what is played; its own touches replay, so nothing plays for it.
    m_options.scene = m_replay->scene;
    m_options.params = m_replay->params;
    m_options.app.seed = m_replay->seed;
    m_options.app.width = m_replay->width;
    m_options.app.height = m_replay->height;
    m_options.app.sizeGiven = true; // a window opens at the recorded size, not at its remembered one
    m_options.app.frames = static_cast<int>(m_replay->frames.size());
    m_options.seconds = 0.0;
    m_options.autoplay = false;
    return true;
}

double GameRunner::NextReplayFrame()
{
    if (!m_options.app.headless)
    {
        // A window watching a replay listens to its close button only.
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
            GetEngine().RequestQuit();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    if (m_replayFrame >= m_replay->frames.size())
        return 1.0 / 60.0;
    const ReplayFrame& frame = m_replay->frames[m_replayFrame++];
    pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    for (const ReplayFrame::Event& event : frame.events)
        input.InjectRecorded(event.event, event.cancel);
    return frame.realDelta;
}

void GameRunner::StartRecording()
{
    ReplayFile& replay = m_recording.emplace();
    replay.gameVersion = ReplayFile::CurrentGameVersion();
    replay.scene = m_options.scene;
    replay.params = m_options.params;
    replay.seed = m_options.app.seed;
    // What the game draws on, which is not always the size asked for: a web page's canvas follows its style
    // sheet and the screen's pixel ratio. Touches land on the same world points only at the same size.
    replay.width = m_app->GetDevice().Width();
    replay.height = m_app->GetDevice().Height();
    pv::InputSystem::Of(GetEngine())
        .GetInput()
        .AddRecordListener(
            [this](const SDL_Event& event, bool cancel) {
                m_recordedEvents.push_back({event, cancel});
            });
}

GameRunner::~GameRunner() = default;

pv::Engine& GameRunner::GetEngine() const
{
    return m_app->GetEngine();
}

bool GameRunner::Init()
{
    if (!m_options.replay.empty() && !LoadReplay())
        return false;
    // The game's own read-out (FPSDisplay, surviving scenes) takes the place of the engine's.
    PlayEffects::showFrameRate = m_options.app.showFps;
    m_options.app.showFps = false;
    m_app = std::make_unique<pv::App>(m_options.app, "Prism Volley");
    if (!m_app->Init())
        return false;
    pv::Engine& engine = m_app->GetEngine();
    m_probe = &engine.AddSystem<PlayStateProbe>();
    if (m_options.noDraw)
    {
        if (pv::RenderSystem* render = engine.GetSystem<pv::RenderSystem>())
            render->SetDrawEnabled(false);
    }
    AutoPlayer::requested = m_options.autoplay;
    if (m_options.deviceLanguage)
        CWebManager::ApplyDeviceLanguage();
    // Placeholder ads close by themselves when nobody is there to press their close button.
    DesktopAdSettings ads = m_options.ads;
    ads.autoClose = m_options.app.headless;
    AdServices::UseDesktop(ads);
    GameScenes::RegisterGameScenes(engine);
    engine.RegisterScene(StressScene::kName, StressScene::Build);
    if (!m_options.params.empty())
        CScene::Clear();
    for (const auto& [key, value] : m_options.params)
        CScene::SetParam(key, value);
    if (!engine.LoadSceneNow(m_options.scene))
    {
        m_error = "no scene \"" + ReplayFile::QuoteLine(m_options.scene) + "\"";
        pv::Log::Error("prismvolley: " + m_error);
        return false;
    }
    if (m_replay)
    {
        pv::InputSystem::Of(engine).GetInput().SetPollSdl(false);
        m_app->SetRealDeltaSource([this] { return NextReplayFrame(); });
    }
    if (!m_options.record.empty())
        StartRecording();
    m_app->SetFrameCallback([this] { return AfterFrame(); });
    return true;
}

bool GameRunner::IsFinished() const
{
    return m_endReport ? !WaitingForAnswer() : ReachedEnd();
}

bool GameRunner::WaitingForAnswer() const
{
    if (ScoreManager::iRankSubmissions == 0 || ScoreManager::bRankAnswered ||
        std::chrono::steady_clock::now() - m_endedAt >= kAnswerWait)
        return false;
    const CWebManager* web = CSingletonScene<CWebManager>::Instance();
    return web != nullptr && web->GetExchangesInFlight(CRankingCommand::kProcessNum) > 0;
}

bool GameRunner::ReachedEnd() const
{
    if (m_replay)
        return m_replayFrame >= m_replay->frames.size();
    const pv::Engine& engine = GetEngine();
    if (m_options.seconds > 0.0 && engine.GetClock().GetTime() >= m_options.seconds)
        return true;
    if (m_options.app.headless && m_options.stopAtGameEnd)
    {
        // The end of a game, or an offer nobody answers, ends the run once its popup has opened (a few frames
        // of real time; the game stands still). A game that has sent its ranking submission ends at once: the
        // report is taken there, and only the submission's answer is waited for.
        const std::string_view state = m_probe->State();
        const bool settled = m_endFrames >= kPopupOpenFrames;
        if (state == RunReport::kStateGameOver && (settled || ScoreManager::iRankSubmissions > 0))
            return true;
        if (state == RunReport::kStateContinueOffered && (m_continue.IsEmpty() || m_continue.GaveUp()) &&
            settled)
            return true;
    }
    return m_options.app.headless && m_options.app.frames > 0 && m_report.Frames() >= m_options.app.frames;
}

bool GameRunner::AfterFrame()
{
    if (m_endReport)
    {
#ifndef __EMSCRIPTEN__
        // Waiting for the submission's answer: the network gets a moment between frames (a page's frames
        // already come at the display's rate).
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
        return !IsFinished();
    }
    if (m_recording)
    {
        m_recording->frames.push_back({m_app->GetLastRealDelta(), std::move(m_recordedEvents)});
        m_recordedEvents.clear();
    }
    m_report.AfterFrame(GetEngine());
    AnswerContinue();
    // The notice is made only when it is needed, so a run whose settings are written has no more objects.
    if (!m_savingNoticeMade && GetEngine().GetSettings().IsWriteFailing())
    {
        SavingNotice::Ensure(GetEngine());
        m_savingNoticeMade = true;
    }
    m_endFrames = m_probe->State() != RunReport::kStatePlaying ? m_endFrames + 1 : 0;
    if (ReachedEnd())
    {
        m_endReport = m_report.ToJson(GetEngine());
        m_endedAt = std::chrono::steady_clock::now();
    }
    return !IsFinished();
}

nlohmann::ordered_json GameRunner::FinalReport() const
{
    if (!m_endReport)
        return m_report.ToJson(GetEngine());
    nlohmann::ordered_json report = *m_endReport;
    RunReport::UpdateAnswer(report);
    return report;
}

void GameRunner::AnswerContinue()
{
    m_continue.AfterFrame(GetEngine(), m_probe->Checker());
}

bool GameRunner::StepFrame()
{
    if (IsFinished() || !m_app->StepFrame())
        return false;
    return AfterFrame();
}

int GameRunner::Run()
{
    // In a web page Run() does not return: the capture and the report are written when the frames end.
    bool finished = false;
    m_app->SetStopCallback([this, &finished] { finished = Finish(); });
    const int code = m_app->Run();
    return finished ? code : 1;
}

bool GameRunner::Finish()
{
    const bool captured = m_options.capture.empty() || WriteCapture();
    const bool reported = m_options.report.empty() || WriteReport();
    const bool recorded = !m_recording || WriteReplay();
    return captured && reported && recorded;
}

bool GameRunner::WriteCapture() const
{
    pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>();
    if (render == nullptr)
        return false;
    // The state the run ended in: its last frame was drawn before the runner's own answer to it (the
    // continue offer), and a run without drawing drew nothing.
    render->DrawNow();
    std::filesystem::path path = m_options.capture;
    if (path.has_parent_path())
    {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    return render->GetDevice().SavePng(path.string());
}

bool GameRunner::WriteReplay()
{
    std::string error;
    if (m_recording->Save(m_options.record, error))
        return true;
    pv::Log::Error("prismvolley: " + error);
    return false;
}

bool GameRunner::WriteReport() const
{
    std::ofstream out(m_options.report, std::ios::binary | std::ios::trunc);
    out << FinalReport().dump(2) << "\n";
    out.close();
    if (!out)
    {
        pv::Log::Error("prismvolley: could not write the report " + m_options.report.string());
        return false;
    }
    return true;
}

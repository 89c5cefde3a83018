/*
 * Carries one run of the game from its options to its exit code. Init has to succeed first,
 * because GetEngine, StepFrame and Run use the app it creates. AfterFrame, reached through the
 * app's frame callback or from StepFrame, updates the report and then asks IsFinished whether to
 * go on. Run hooks Finish to the app's stop, and that is where the capture and the report are
 * written.
 */
#include "client/scenes/GameRunner.h"

#include "client/core/CScene.h"
#include "client/scenes/GameScenes.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

#include <fstream>

GameRunner::GameRunner(RunOptions options) : m_options(std::move(options))
{
    if (m_options.scene.empty())
        m_options.scene = GameScenes::kDefaultScene;
    // A count of 0 switches off the frame test in IsFinished, so a headless run without a time
    // limit would have no end.
    if (m_options.app.headless && m_options.app.frames <= 0)
        m_options.app.frames = m_options.FrameCap();
}

GameRunner::~GameRunner() = default;

pv::Engine& GameRunner::GetEngine() const
{
    return m_app->GetEngine();
}

bool GameRunner::Init()
{
    m_app = std::make_unique<pv::App>(m_options.app, "Prism Volley");
    if (!m_app->Init())
        return false;
    pv::Engine& engine = m_app->GetEngine();
    if (m_options.noDraw)
    {
        if (pv::RenderSystem* render = engine.GetSystem<pv::RenderSystem>())
            render->SetDrawEnabled(false);
    }
    GameScenes::RegisterGameScenes(engine);
    // Given parameters replace the stored ones as a set; with none given, the stored ones stay.
    // This comes before the load because scene builders read them.
    if (!m_options.params.empty())
        CScene::Clear();
    for (const auto& [key, value] : m_options.params)
        CScene::SetParam(key, value);
    if (!engine.LoadSceneNow(m_options.scene))
    {
        pv::Log::Error("prismvolley: no scene \"" + m_options.scene + "\"");
        return false;
    }
    m_app->SetFrameCallback([this] { return AfterFrame(); });
    return true;
}

bool GameRunner::IsFinished() const
{
    // A windowed run without a fixed step ignores both limits. Otherwise the first one reached
    // ends it: with 600 frames and 5 seconds, whichever comes first.
    if (!m_options.app.headless && !m_options.app.fixedStep)
        return false;
    const pv::Engine& engine = GetEngine();
    if (m_options.seconds > 0.0 && engine.GetClock().GetTime() >= m_options.seconds)
        return true;
    return m_options.app.frames > 0 && m_report.Frames() >= m_options.app.frames;
}

bool GameRunner::AfterFrame()
{
    m_report.AfterFrame(GetEngine());
    return !IsFinished();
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
    // The flag stays false if a file failed or the stop callback did not run, and the exit code is
    // then 1.
    return finished ? code : 1;
}

bool GameRunner::Finish()
{
    // Both results are computed before they are combined, so a failed capture does not skip the
    // report. An empty path counts as success.
    const bool captured = m_options.capture.empty() || WriteCapture();
    const bool reported = m_options.report.empty() || WriteReport();
    return captured && reported;
}

bool GameRunner::WriteCapture() const
{
    pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>();
    if (render == nullptr)
        return false;
    if (!render->IsDrawEnabled())
        render->DrawNow(); // the run drew nothing: draw the state it ended in
    std::filesystem::path path = m_options.capture;
    if (path.has_parent_path())
    {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    return render->GetDevice().SavePng(path.string());
}

bool GameRunner::WriteReport() const
{
    std::ofstream out(m_options.report, std::ios::binary | std::ios::trunc);
    out << m_report.ToJson(GetEngine()).dump(2) << "\n";
    // Closing flushes the buffer, so the test below also catches errors that appear only on the
    // final write.
    out.close();
    if (!out)
    {
        pv::Log::Error("prismvolley: could not write the report " + m_options.report.string());
        return false;
    }
    return true;
}

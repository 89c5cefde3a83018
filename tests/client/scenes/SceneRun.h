#pragma once
// A scene of the game in its own headless runner, drawing every frame: the class-wide round state reset
// around it, a temporary data folder, the language table in a chosen language, the desktop's services
// (placeholder ads closing by themselves, a fresh analytics file), injected touches and keys, and captures
// of finished frames into build/captures for a person to look at.

#include "client/core/CSingleton.h"
#include "client/platform/AdServices.h"
#include "client/platform/AnalyticsManager.h"
#include "client/runner/GameRunner.h"
#include "client/tables/CLanguageControl.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SafeArea.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempDir.h"
#include "engine/ui/DesignCanvas.h"
#include "tests/client/game/PlayFixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace scenes_test
{

/// A shape of screen: its size in pixels and the safe-area insets a phone of that shape reports.
struct ScreenShape
{
    const char* name;
    int width;
    int height;
    pv::SafeInsets insets;
};

struct RunSetup
{
    std::string scene = "GamePlayScene";
    std::map<std::string, std::string> params{};
    int width = 450;
    int height = 800;
    std::uint64_t seed = 7;
    bool draw = true;
    DesktopAdFill ads = DesktopAdFill::Fill;
};

/// LC_ALL set for a scope, as the desktop's device language (the lobby takes its language from it).
class DeviceLocale
{
public:
    explicit DeviceLocale(const std::string& code)
    {
        if (const char* before = std::getenv("LC_ALL"))
            m_before = before;
        setenv("LC_ALL", code.c_str(), 1);
    }
    ~DeviceLocale()
    {
        if (m_before)
            setenv("LC_ALL", m_before->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    DeviceLocale(const DeviceLocale&) = delete;
    DeviceLocale& operator=(const DeviceLocale&) = delete;

private:
    std::optional<std::string> m_before;
};

class SceneRun
{
public:
    SceneRun() { game_test::ResetRoundState(); }
    ~SceneRun()
    {
        runner.reset();
        AdServices::Reset();
        AnalyticsManager::SetService(nullptr);
        game_test::ResetRoundState();
    }
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    /// Opens the scene; false when the runner could not start.
    bool Open(const RunSetup& setup)
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.app.width = setup.width;
        options.app.height = setup.height;
        options.app.seed = setup.seed;
        options.seconds = 100000.0;
        options.scene = setup.scene;
        options.params = setup.params;
        options.noDraw = !setup.draw;
        options.ads.fill = setup.ads;
        options.stopAtGameEnd = false; // the screens are stepped past the end of a game
        runner = std::make_unique<GameRunner>(options);
        return runner->Init();
    }

    /// Makes the language current. The scenes load the table (it needs a running engine).
    static void SetLanguage(E_LANG language)
    {
        CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
        table.SetDefaultLang(language, table.GetLanguageCode(language));
    }

    pv::Engine& Engine() const { return runner->GetEngine(); }
    pv::Input& Input() const { return pv::InputSystem::Of(Engine()).GetInput(); }
    double Now() const { return Engine().GetClock().GetTime(); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runner->StepFrame();
    }
    /// Steps until the condition holds; false after maxFrames.
    bool Until(const std::function<bool()>& condition, int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (condition())
                return true;
            runner->StepFrame();
        }
        return condition();
    }
    /// Steps frames for seconds of real time.
    void RealSeconds(double seconds)
    {
        const double end = Engine().GetClock().GetRealTime() + seconds;
        while (Engine().GetClock().GetRealTime() < end - 1e-9)
            runner->StepFrame();
    }

    /// The back key in the next frame, which is run.
    void Back()
    {
        Input().InjectBack();
        Frames(1);
    }
    /// A tap at a design point of the interface: down in one frame, up in the next.
    void TapDesign(pv::Vector2 design)
    {
        const pv::Vector2 screen =
            pv::DesignCanvas(Input().ScreenWidth(), Input().ScreenHeight()).DesignToScreen(design);
        Input().InjectTouchDown(screen);
        Frames(1);
        Input().InjectTouchUp(screen);
        Frames(1);
    }

    /// Writes the last finished frame to build/captures/<name>.png; the path, empty when not written.
    std::filesystem::path Capture(const std::string& name) const
    {
        pv::RenderSystem* render = Engine().GetSystem<pv::RenderSystem>();
        if (!render)
            return {};
        const std::filesystem::path folder = std::filesystem::current_path() / "captures";
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / (name + ".png");
        const pv::SurfacePtr frame = render->CaptureNow();
        if (!frame || !pv::RenderDevice::WritePng(*frame, path.string()))
            return {};
        return path;
    }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
};

} // namespace scenes_test

/*
 * Opens the stress scene on one of two draw paths, warms it up, then steps it frame by frame,
 * timing each frame and counting its allocations. The constructor does all the opening and stores
 * the outcome, so a caller checks IsOpen before Step or the counts that go through the runner. The
 * OpenGL path changes process-wide SDL settings, which the destructor undoes.
 */
#include "bench/frame/StressRun.h"

#include "bench/common/AllocationCounter.h"
#include "client/core/CScene.h"
#include "client/effects/ExplosionEffect.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/runner/GameRunner.h"
#include "client/runner/StressScene.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabel.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

namespace
{
double TicksToMs(std::uint64_t ticks)
{
    // Converts to double before dividing, so fractions survive: 2,500,000 ticks at 1,000,000,000
    // per second give 2.5 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}
} // namespace

StressRun::StressRun(DrawPath path, int warmUpFrames, int width, int height)
{
    m_open = Open(path, warmUpFrames, width, height);
}

StressRun::~StressRun()
{
    // The runner goes first, while the driver settings it was opened under still stand.
    m_runner.reset();
    if (m_windowed)
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        // A driver that was set before gets its value back; one that was absent is removed, not
        // left as an empty variable.
        if (m_hadDriver)
            setenv("SDL_VIDEODRIVER", m_previousDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
}

bool StressRun::Open(DrawPath path, int warmUpFrames, int width, int height)
{
    RunOptions options;
    options.scene = StressScene::kName;
    options.params["mode"] = "Challenge";
    options.app.seed = 7;
    options.app.dataDir = m_data.GetPath();
    options.app.width = width;
    options.app.height = height;
    options.app.headless = path == DrawPath::Software;
    options.app.gl = path == DrawPath::OpenGl;
    if (path == DrawPath::OpenGl)
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            m_error = "no X display for the OpenGL renderer (make bench starts Xvfb)";
            return false;
        }
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
        {
            m_hadDriver = true;
            m_previousDriver = driver;
        }
        // Both settings must be in place before Init below, as SDL consults them when it opens
        // video and creates the renderer.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        // Set only once the settings have changed: the missing display above leaves nothing to
        // undo, while a later failure is still undone by the destructor.
        m_windowed = true;
    }
    m_runner = std::make_unique<GameRunner>(options);
    if (!m_runner->Init())
    {
        m_error = "the stress scene did not open";
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_runner->GetApp().GetDevice().Renderer(), &info);
    m_rendererName = info.name != nullptr ? info.name : "?";
    // The hint is only a preference, so the renderer obtained is checked. The OpenGL path needs
    // "opengl"; the software path takes any other name.
    if ((path == DrawPath::OpenGl) != (m_rendererName == "opengl"))
    {
        m_error = "asked for " + std::string(path == DrawPath::OpenGl ? "opengl" : "software") + ", got " +
                  m_rendererName;
        return false;
    }
    for (int i = 0; i < warmUpFrames; ++i)
        Step();
    return true;
}

FrameSample StressRun::Step()
{
    pv::Engine& engine = m_runner->GetEngine();
    pv::RenderSystem& render = m_runner->GetApp().GetRender();
    render.SetTimed(true);
    const pv::RenderDevice& device = m_runner->GetApp().GetDevice();
    const std::uint64_t allocationsBefore = pv::bench::AllocationCount();
    const std::uint64_t start = SDL_GetPerformanceCounter();
    engine.StepFixedFrame();
    const std::uint64_t presentStart = SDL_GetPerformanceCounter();
    device.Present();
    const std::uint64_t end = SDL_GetPerformanceCounter();
    FrameSample sample;
    sample.allocations = pv::bench::AllocationCount() - allocationsBefore;
    sample.updateMs = TicksToMs(render.GetDrawStartTicks() - start);
    // Presenting counts as drawing. With start 100, draw start 400, 500 draw ticks and presenting
    // from 950 to 1000, update is 300, draw 550 and frame 900 ticks; the other 50 belong to
    // neither part.
    sample.drawMs = TicksToMs(render.GetDrawTicks() + (end - presentStart));
    sample.frameMs = TicksToMs(end - start);
    return sample;
}

bool StressRun::SaveFrame(const std::string& path) const
{
    return m_runner->GetApp().GetDevice().SavePng(path);
}

int StressRun::Drawn() const
{
    return m_runner->GetApp().GetRender().GetDrawnCount();
}

int StressRun::Culled() const
{
    return m_runner->GetApp().GetRender().GetCulledCount();
}

int StressRun::GeometryCalls() const
{
    return m_runner->GetApp().GetRender().GetGeometryCalls();
}

int StressRun::Lasers() const
{
    const CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    return pool != nullptr ? pool->CountActive() : 0;
}

int StressRun::Particles() const
{
    const pv::ParticleSystem* particles = ExplosionEffect::Particles();
    return particles != nullptr ? particles->GetCount() : 0;
}

int StressRun::GridLines() const
{
    const auto* grid = m_runner->GetEngine().FindObjectOfType<WarpGrid::WarpingGrid>();
    // Capped at the grid's line limit: 350 reported with a limit of 300 gives 300.
    return grid != nullptr ? std::min(grid->GetLinesDrawn(), grid->maxInstantiatedLines) : 0;
}

int StressRun::WorldLabels() const
{
    // Walks every object at each call, so it belongs after the timed frames.
    int shown = 0;
    m_runner->GetEngine().ForEachObject(
        [&shown](const pv::SceneObject& object)
        {
            const auto* label = object.GetComponent<pv::TextLabel>();
            shown += label != nullptr && label->IsActiveAndEnabled() && !label->GetText().empty() ? 1 : 0;
        });
    return shown;
}

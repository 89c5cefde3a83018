#include "engine/app/App.h"

#include "engine/app/StartupClock.h"
#include "engine/app/WindowFrame.h"

#include "engine/audio/AudioSource.h" // AudioSystem.h needs the complete type
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/HapticsSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SafeArea.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/FpsOverlay.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pv
{

App::App(AppOptions options, std::string title) : m_options(std::move(options)), m_title(std::move(title)) {}

App::~App()
{
    if (m_render != nullptr && m_fps)
    {
        m_render->RemoveOverlay(*m_fps);
    }
    m_frame.reset();  // writes the window's geometry into the settings, which the engine saves
    m_engine.reset(); // systems and objects go before the drawing target they use
    m_device.reset();
    if (m_sdlStarted)
    {
        SDL_Quit();
    }
}

bool App::OpenDevice()
{
    // A window opens as large as it was last closed, unless a size was asked for.
    const std::optional<WindowGeometry> stored =
        m_options.headless || m_options.sizeGiven ? std::nullopt : WindowFrame::Load(m_engine->GetSettings());
    m_device = RenderDevice::Create({.width = stored ? stored->width : m_options.width,
                                     .height = stored ? stored->height : m_options.height,
                                     .headless = m_options.headless,
                                     .resizable = true,
                                     .preferSoftware = m_options.software,
                                     .forceAccelerated = m_options.gl,
                                     .title = m_title});
    if (!m_device)
    {
        Log::Error("app: no drawing target");
        return false;
    }
    return true;
}

bool App::Init()
{
    if (SDL_Init(m_options.headless ? 0 : SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        Log::Error(std::string("app: SDL_Init failed: ") + SDL_GetError());
        return false;
    }
    m_sdlStarted = true;
    // Controllers plugged in now are announced at the first poll, later ones when they come.
    if (!m_options.headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        Log::Warning(std::string("app: no game controllers: ") + SDL_GetError());
    }
    EngineConfig config;
    config.dataDir = m_options.dataDir;
    config.assetsDir = m_options.assetsDir;
    config.seed = m_options.seed;
    m_engine = std::make_unique<Engine>(config);
    Log::Info("app: assets from " + m_engine->GetConfig().assetsDir.string());
    if (!OpenDevice())
    {
        return false;
    }
    m_engine->GetClock().SetTargetFrameRate(m_options.targetFrameRate);

    m_input = &InputSystem::Of(*m_engine);
    m_input->GetInput().SetPollSdl(!m_options.headless);
    m_input->GetInput().SetScreenSize(m_device->Width(), m_device->Height());
    const SafeInsets insets{m_options.safeTop, m_options.safeRight, m_options.safeBottom, m_options.safeLeft};
    if (insets != SafeInsets{})
    {
        SafeArea::Report(insets); // else what the platform reported stands
    }
#ifndef __EMSCRIPTEN__
    if (!m_device->IsHeadless())
    {
        m_frame = std::make_unique<WindowFrame>(*m_device, m_input->GetInput(), m_engine->GetSettings(),
                                                m_options.width, m_options.height);
        if (const std::optional<WindowGeometry> stored = WindowFrame::Load(m_engine->GetSettings()))
        {
            m_frame->Restore(*stored, m_options.sizeGiven);
        }
    }
#endif
    PhysicsWorld::Of(*m_engine);
    m_render = &m_engine->AddSystem<RenderSystem>(*m_device);
    m_render->SetDrawPoseSource(&m_poses);
    m_render->SetNeverSleep(m_options.neverSleep);
    m_engine->AddSystem<AudioSystem>(AudioSettings{.headless = m_options.headless});
    m_engine->AddSystem<HapticsSystem>(HapticsSettings{.headless = m_options.headless});
    if (m_options.showFps)
    {
        m_fps = std::make_unique<FpsOverlay>();
        m_render->AddOverlay(*m_fps);
    }
    return true;
}

void App::StepOneFrame(double realDelta, bool last)
{
    if (m_frame)
    {
        m_frame->Update();
    }
    else
    {
        m_input->GetInput().SetScreenSize(m_device->Width(), m_device->Height());
    }
    if (last && !m_options.capture.empty())
    {
        std::filesystem::path path = m_options.capture;
        if (path.is_relative())
        {
            path = std::filesystem::current_path() / path; // relative to where the program was started
        }
        m_render->RequestCapture(path,
                                 [this](const std::filesystem::path& written, bool ok)
                                 {
                                     m_captureOk = ok;
                                     if (ok)
                                     {
                                         Log::Info("app: captured " + written.string());
                                     }
                                 });
    }
    if (m_options.headless && !m_deltaSource)
    {
        m_lastRealDelta = m_engine->GetConfig().headlessFrameTime;
        m_engine->StepFixedFrame();
    }
    else
    {
        m_lastRealDelta = realDelta;
        m_engine->StepFrame(realDelta);
    }
    // A frame that repeats the last one is on the screen already.
    if ((!m_render->WasFrameReused() && !m_render->WasFrameHeld()) || !m_device->ShowsLastPresent())
    {
        m_device->Present();
    }
    ++m_framesRun;
    if (m_framesRun == 1 && m_options.timeStartup)
    {
        std::printf("startup: %.0f ms to the first drawn frame\n",
                    StartupClock::SecondsSinceProcessStart() * 1e3);
        std::fflush(stdout);
    }
}

double App::TakeRealDelta()
{
    if (m_deltaSource)
    {
        return m_deltaSource();
    }
    if (m_options.headless)
    {
        return m_engine->GetConfig().headlessFrameTime; // fixed frames: no clock to read
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double delta = m_lastCounter == 0 ? 1.0 / 60.0
                                            : static_cast<double>(now - m_lastCounter) /
                                                  static_cast<double>(SDL_GetPerformanceFrequency());
    m_lastCounter = now;
    return delta;
}

// Ignores the frame limit and both callbacks, and never requests a capture. A quit requested
// during a frame shows up as false on the next call.
bool App::StepFrame()
{
    if (m_engine->IsQuitRequested())
    {
        return false;
    }
    StepOneFrame(TakeRealDelta(), false);
    return true;
}

#ifdef __EMSCRIPTEN__
namespace
{
// Kept outside App because pv_stop is a plain C function with no App to reach.
bool g_pageAskedToStop = false;
} // namespace

/// The page's way to end the run after the next frame (page.js: Module.pvStop()), as closing a window does.
extern "C" EMSCRIPTEN_KEEPALIVE void pv_stop()
{
    g_pageAskedToStop = true;
}

/// The page's way to report the screen's safe area (CSS env(safe-area-inset-*) times the device pixel ratio),
/// in canvas pixels: Module._pv_set_safe_area(top, right, bottom, left). It may come before the first frame
/// or at any later one (a rotation); the screens follow it at once.
extern "C" EMSCRIPTEN_KEEPALIVE void pv_set_safe_area(int top, int right, int bottom, int left)
{
    SafeArea::Report({top, right, bottom, left});
}

void App::BrowserFrame()
{
    const int limit = m_options.FrameLimit();
    // A limit of 0 means no limit.
    bool go = !m_engine->IsQuitRequested() && (limit == 0 || m_framesRun < limit);
    if (go)
    {
        try
        {
            StepOneFrame(TakeRealDelta(), limit > 0 && m_framesRun + 1 == limit);
        }
        catch (const std::exception& e)
        {
            // Nothing above this frame would say what it was: the browser only sees a number.
            Log::Error(std::string("app: a frame ended by an exception: ") + e.what());
            throw;
        }
        if (m_framesRun == 1)
        {
            EM_ASM({
                if (Module.pvFirstFrame)
                    Module.pvFirstFrame();
            });
        }
        // A stop the page asked for comes after a whole frame: what comes after the last frame (a capture
        // reads the drawing buffer) runs before the browser shows and clears it.
        go = (!m_frameCallback || m_frameCallback()) && !g_pageAskedToStop;
    }
    // Reached after a stop in this call or one found at its start: with a limit of 3, the fourth
    // call draws nothing and ends the run. The loop is cancelled first, then the stop callback
    // runs, and the page is told last.
    if (!go)
    {
        emscripten_cancel_main_loop();
        if (m_stopCallback)
        {
            m_stopCallback();
        }
        EM_ASM(
            {
                if (Module.pvStopped)
                    Module.pvStopped($0);
            },
            m_framesRun);
    }
}

int App::Run()
{
    // The browser calls the frame at the display's rate; the call throws to leave main() with the
    // objects on its stack alive, so nothing after it runs.
    emscripten_set_main_loop_arg([](void* app) { static_cast<App*>(app)->BrowserFrame(); }, this, 0, 1);
    return 0;
}
#else
int App::Run()
{
    const int limit = m_options.FrameLimit();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!m_engine->IsQuitRequested() && (limit == 0 || m_framesRun < limit))
    {
        const Uint64 frameStart = m_options.headless ? 0 : SDL_GetPerformanceCounter();
        StepOneFrame(TakeRealDelta(), limit > 0 && m_framesRun + 1 == limit);
        if (m_frameCallback && !m_frameCallback())
        {
            break;
        }
        if (!m_options.headless)
        {
            const int target = m_engine->GetClock().GetTargetFrameRate();
            if (target > 0)
            {
                const double budget = 1.0 / target;
                const double spent =
                    static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
                if (spent < budget)
                {
                    SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
                }
            }
        }
    }
    if (m_stopCallback)
    {
        m_stopCallback();
    }
    return m_captureOk ? 0 : 1;
}
#endif

} // namespace pv

#pragma once
// The runner of an engine executable. Init() opens the drawing target (a window, or an offscreen surface
// when headless), creates the engine and adds the input, physics, render and audio systems. Run() then
// steps frames: windowed, with the real time between frames, paced to the clock's target frame rate
// (unless it is 0); headless, with the engine's fixed frame time, so runs repeat exactly. Each frame is
// presented after the engine has finished it (captures are written at its end, before presenting).
// A window is framed by a WindowFrame: the picture keeps the shape of the size asked for (letterboxed), F11
// and Alt+Enter switch full screen, and the window opens where and as large as it was last closed.
// In a web page the browser drives the frames (emscripten_set_main_loop, at the display's rate): Run()
// hands the loop over and does not return; the page's canvas, sized by its style sheet, is the window.

#include "engine/app/AppOptions.h"
#include "engine/app/BodyPoseSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pv
{

class Engine;
class FpsOverlay;
class InputSystem;
class RenderDevice;
class RenderSystem;
class WindowFrame;

/// Window or headless runner (see the file comment).
class App
{
public:
    /// `title` names the window.
    App(AppOptions options, std::string title);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Opens the target and builds the engine; false (logged) when the target cannot be opened.
    bool Init();
    /// Runs frames until the engine asks to quit, the frame limit is reached or the frame callback says
    /// stop; writes the capture of the last frame of the limit when asked. Returns the process exit code (0,
    /// or 1 when the capture failed).
    int Run();
    /// Replaces the measured time between frames (a replay): every frame, also headless, takes its real time
    /// from the source. Empty: measured (window) or the fixed frame time (headless).
    void SetRealDeltaSource(std::function<double()> source) { m_deltaSource = std::move(source); }
    /// The real time the last frame was stepped with, seconds.
    double GetLastRealDelta() const { return m_lastRealDelta; }
    /// Called after every frame Run() steps; returning false ends Run() after that frame.
    void SetFrameCallback(std::function<bool()> callback) { m_frameCallback = std::move(callback); }
    /// Called once when Run()'s frames end, before it returns. In a web page Run() never returns (the
    /// browser drives the frames), so work after the last frame belongs here.
    void SetStopCallback(std::function<void()> callback) { m_stopCallback = std::move(callback); }

    /// Runs one frame now (fixed frame time when headless, the real time since the last frame otherwise;
    /// no pacing) and presents it. False, without running, once the engine has asked to quit.
    bool StepFrame();

    Engine& GetEngine() const { return *m_engine; }
    RenderSystem& GetRender() const { return *m_render; }
    RenderDevice& GetDevice() const { return *m_device; }
    /// The window's frame; null when headless or in a web page.
    WindowFrame* GetWindowFrame() const { return m_frame.get(); }
    const AppOptions& GetOptions() const { return m_options; }
    /// Frames run so far.
    int GetFramesRun() const { return m_framesRun; }

private:
    void StepOneFrame(double realDelta, bool last);
    bool OpenDevice();
    double TakeRealDelta();
#ifdef __EMSCRIPTEN__
    /// One frame of the browser's loop; ends the loop at the frame limit or when the engine quits.
    void BrowserFrame();
#endif

    AppOptions m_options;
    std::string m_title;
    bool m_sdlStarted = false;
    std::unique_ptr<RenderDevice> m_device;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<WindowFrame> m_frame;
    RenderSystem* m_render = nullptr;
    InputSystem* m_input = nullptr;
    BodyPoseSource m_poses;
    std::unique_ptr<FpsOverlay> m_fps;
    int m_framesRun = 0;
    std::uint64_t m_lastCounter = 0; // performance counter at the end of the last frame (0: none yet)
    bool m_captureOk = true;
    std::function<bool()> m_frameCallback;
    std::function<void()> m_stopCallback;
    std::function<double()> m_deltaSource;
    double m_lastRealDelta = 0.0;
};

} // namespace pv

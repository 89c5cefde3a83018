#pragma once
// One run of the stress scene for the benchmark: the game runner opens "StressScene" drawn by SDL's software
// renderer on an offscreen surface, or by SDL's OpenGL renderer in a window (on Mesa's software rasteriser
// under a virtual display: scripts/run-bench.sh starts Xvfb when there is no display), warms it up and then
// steps fixed frames, timing each frame's update, draw and whole frame and counting its allocations.

#include "engine/testing/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

class GameRunner;

/// Which SDL renderer draws the run.
enum class DrawPath
{
    Software, ///< SDL's software renderer on an offscreen surface (the headless path)
    OpenGl,   ///< SDL's OpenGL renderer in a window
};

/// What one frame cost.
struct FrameSample
{
    double updateMs = 0.0;         ///< input, physics steps, frame hooks, sequences, tweens, late hooks
    double drawMs = 0.0;           ///< the draw and visibility pass plus presenting the frame
    double frameMs = 0.0;          ///< the whole frame, presenting included
    std::uint64_t allocations = 0; ///< heap allocations (malloc and operator new) during the frame
};

class StressRun
{
public:
    /// Opens the scene at a picture of width x height pixels and runs `warmUpFrames` frames; IsOpen() tells
    /// whether it worked.
    StressRun(DrawPath path, int warmUpFrames, int width = 450, int height = 800);
    ~StressRun();
    StressRun(const StressRun&) = delete;
    StressRun& operator=(const StressRun&) = delete;

    bool IsOpen() const { return m_open; }
    /// Why the run could not open.
    const std::string& Error() const { return m_error; }
    /// The SDL renderer's name ("software", "opengl", ...).
    const std::string& RendererName() const { return m_rendererName; }

    /// Runs and presents one fixed frame.
    FrameSample Step();
    /// Writes the last frame as PNG; false when it could not.
    bool SaveFrame(const std::string& path) const;

    /// Renderers drawn in the last frame.
    int Drawn() const;
    /// Renderers left undrawn in the last frame, wholly outside the view.
    int Culled() const;
    /// SDL_RenderGeometry calls of the last frame's world pass.
    int GeometryCalls() const;
    /// Lasers of the pool in flight.
    int Lasers() const;
    /// Live sparks.
    int Particles() const;
    /// Line sprites of the warping grid placed by the last frame.
    int GridLines() const;
    /// World text labels drawn (brick numbers).
    int WorldLabels() const;

private:
    bool Open(DrawPath path, int warmUpFrames, int width, int height);

    pv::testing::TempDir m_data;
    std::unique_ptr<GameRunner> m_runner;
    std::string m_error;
    std::string m_rendererName;
    std::string m_previousDriver;
    bool m_hadDriver = false;
    bool m_windowed = false;
    bool m_open = false;
};

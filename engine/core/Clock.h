#pragma once

#include <cstdint>

namespace pv
{

/// The engine's clocks: the game clock (scaled by the time scale, frozen at 0), the real-time clock, the
/// fixed physics step and the frame counter. The engine advances it; everyone else reads it. During a
/// physics step GetDeltaTime() gives the fixed step and GetTime() the time of that step.
class Clock
{
public:
    /// Longest frame the game clock accepts, seconds of real time (longer frames are cut to this).
    static constexpr double kMaxFrameTime = 1.0 / 3.0;
    /// Default fixed physics step, seconds of game time.
    static constexpr double kDefaultFixedStep = 0.02;

    /// Time scale: 1 normal, 0.15 slow motion, 0 frozen (never negative).
    float GetTimeScale() const { return m_timeScale; }
    /// Sets the time scale; negative values count as 0. Frame time changes from the next frame; setting 0
    /// during a physics step also skips the frame's remaining steps.
    void SetTimeScale(float scale) { m_timeScale = scale > 0.0f ? scale : 0.0f; }

    /// Game seconds of this frame (0 at time scale 0); the fixed step inside a physics step.
    float GetDeltaTime() const { return m_inPhysicsStep ? static_cast<float>(m_fixedStep) : m_deltaTime; }
    /// Real seconds of this frame (not scaled, not capped).
    float GetRealDeltaTime() const { return m_realDeltaTime; }
    /// Game seconds since the engine started (the current step's time inside a physics step).
    double GetTime() const { return m_inPhysicsStep ? m_fixedTime : m_time; }
    /// Game seconds at the start of the current frame, also inside physics steps.
    double GetFrameTime() const { return m_time; }
    /// Real seconds since the engine started (a fake clock advanced by the frame time when headless).
    double GetRealTime() const { return m_realTime; }
    /// Game time of the latest physics step.
    double GetFixedTime() const { return m_fixedTime; }

    /// The fixed physics step, game seconds (0.02 by default).
    float GetFixedDeltaTime() const { return static_cast<float>(m_fixedStep); }
    /// Sets the fixed physics step (values <= 0 are ignored).
    void SetFixedDeltaTime(float seconds)
    {
        if (seconds > 0.0f)
        {
            m_fixedStep = seconds;
        }
    }

    /// Frames begun since start; the first frame is 1.
    std::int64_t GetFrameCount() const { return m_frameCount; }
    /// Physics steps taken since start.
    std::int64_t GetPhysicsStepCount() const { return m_physicsStepCount; }
    /// True while the engine runs a physics step.
    bool IsInPhysicsStep() const { return m_inPhysicsStep; }
    /// Fraction (0..1) of a physics step that the game clock is ahead of the last step, for interpolation.
    float GetPhysicsAlpha() const { return static_cast<float>(m_accumulator / m_fixedStep); }

    /// Frames per second the windowed loop aims for (60 by default; <= 0 means as fast as possible).
    int GetTargetFrameRate() const { return m_targetFrameRate; }
    /// Sets the target frame rate.
    void SetTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }

    // ---- driven by the engine -------------------------------------------------------------------------
    /// Starts a frame that took realDelta seconds of real time.
    void BeginFrame(double realDelta);
    /// Takes one physics step out of the accumulated game time; false when none is due.
    bool BeginPhysicsStep();
    /// Ends the physics step begun by BeginPhysicsStep.
    void EndPhysicsStep() { m_inPhysicsStep = false; }

private:
    float m_timeScale = 1.0f;
    float m_deltaTime = 0.0f;
    float m_realDeltaTime = 0.0f;
    double m_time = 0.0;
    double m_realTime = 0.0;
    double m_fixedTime = 0.0;
    double m_fixedStep = kDefaultFixedStep;
    double m_accumulator = 0.0;
    std::int64_t m_frameCount = 0;
    std::int64_t m_physicsStepCount = 0;
    int m_targetFrameRate = 60;
    bool m_inPhysicsStep = false;
};

} // namespace pv

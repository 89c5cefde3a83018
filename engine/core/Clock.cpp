#include "engine/core/Clock.h"

#include <algorithm>

namespace pv
{

namespace
{
// Tolerance for accumulated floating-point error when comparing game time against a step boundary.
constexpr double kStepEpsilon = 1e-9;
} // namespace

void Clock::BeginFrame(double realDelta)
{
    realDelta = std::max(realDelta, 0.0);
    ++m_frameCount;
    m_realDeltaTime = static_cast<float>(realDelta);
    m_realTime += realDelta;
    const double gameDelta = std::min(realDelta, kMaxFrameTime) * static_cast<double>(m_timeScale);
    m_deltaTime = static_cast<float>(gameDelta);
    m_time += gameDelta;
    m_accumulator += gameDelta;
}

bool Clock::BeginPhysicsStep()
{
    // A time scale set to 0 during a step freezes the rest of the frame's steps too; the accumulated time
    // is kept for when the game resumes.
    if (m_timeScale <= 0.0f || m_accumulator + kStepEpsilon < m_fixedStep)
    {
        return false;
    }
    m_accumulator = std::max(m_accumulator - m_fixedStep, 0.0);
    m_fixedTime += m_fixedStep;
    ++m_physicsStepCount;
    m_inPhysicsStep = true;
    return true;
}

} // namespace pv

/*
 * Builds an engine on a temporary data folder and drives it one fixed frame at a time. The
 * stepping methods are loops around StepFixedFrame that differ in when they stop. Injected actions
 * wait in InjectionSystem until the engine's next input poll.
 */
#include "engine/testing/TestHarness.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"

#include <utility>

namespace pv::testing
{

/// Runs the queued input actions at the input step; added first, so it runs before every other system.
class TestHarness::InjectionSystem : public EngineSystem
{
public:
    void OnAttach(Engine& engine) override { m_engine = &engine; }
    void OnInputPoll() override
    {
        std::vector<std::function<void(Engine&)>> actions;
        // The swap empties the queue before anything runs, so an action that queues another
        // neither disturbs this loop nor runs it in the same poll; the new one waits for the next.
        actions.swap(m_actions);
        for (auto& action : actions)
        {
            action(*m_engine);
        }
    }
    void Queue(std::function<void(Engine&)> action) { m_actions.push_back(std::move(action)); }

private:
    Engine* m_engine = nullptr;
    std::vector<std::function<void(Engine&)>> m_actions;
};

TestHarness::TestHarness(HarnessConfig config) : m_config(std::move(config))
{
    Log::SetEchoToStderr(m_config.echoLog);
    EngineConfig engineConfig;
    engineConfig.dataDir = m_dataDir.GetPath();
#ifdef PV_ASSETS_DIR
    engineConfig.assetsDir =
        m_config.assetsDir.empty() ? std::filesystem::path(PV_ASSETS_DIR) : m_config.assetsDir;
#else
    engineConfig.assetsDir = m_config.assetsDir;
#endif
    engineConfig.seed = m_config.seed;
    engineConfig.headlessFrameTime = m_config.frameTime;
    m_engine = std::make_unique<Engine>(std::move(engineConfig));
    // The engine keeps the system, and this plain pointer is only good while the engine lives.
    m_injection = &m_engine->AddSystem<InjectionSystem>();
}

TestHarness::~TestHarness()
{
    // Destroyed by hand so that shutdown happens while the log setting still applies and the data
    // folder still exists.
    m_engine.reset();
    Log::SetEchoToStderr(true);
}

void TestHarness::StepFrames(int n)
{
    for (int i = 0; i < n; ++i)
    {
        m_engine->StepFixedFrame();
    }
}

int TestHarness::StepSeconds(double seconds, int maxFrames)
{
    // The small margin absorbs rounding: 60 frames of 1/60 s may sum to just under 1, which would
    // otherwise cost a 61st frame.
    const double end = m_engine->GetClock().GetFrameTime() + seconds - 1e-9;
    int frames = 0;
    while (frames < maxFrames && m_engine->GetClock().GetFrameTime() < end)
    {
        m_engine->StepFixedFrame();
        ++frames;
    }
    return frames;
}

int TestHarness::StepRealSeconds(double seconds)
{
    const double end = m_engine->GetClock().GetRealTime() + seconds - 1e-9;
    int frames = 0;
    // There is no frame limit here, so the loop relies on every step advancing the real-time
    // clock.
    while (m_engine->GetClock().GetRealTime() < end)
    {
        m_engine->StepFixedFrame();
        ++frames;
    }
    return frames;
}

bool TestHarness::StepUntil(const std::function<bool()>& condition, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        // Tested before each step, so a condition that already holds runs no frame. The final
        // return tests once more, after the last permitted frame.
        if (condition())
        {
            return true;
        }
        m_engine->StepFixedFrame();
    }
    return condition();
}

void TestHarness::InjectAtInputPoll(std::function<void(Engine&)> action)
{
    m_injection->Queue(std::move(action));
}

} // namespace pv::testing

#pragma once

// A headless engine for tests: seeded, with a temporary data folder (removed afterwards), a fixed frame
// time and a fake real-time clock advanced by that frame time, so every run is deterministic. Input is
// injected through actions queued for the next frame's input step; the input library adds helpers that
// queue touches and keys through InjectAtInputPoll.

#include "engine/core/Engine.h"
#include "engine/testing/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv::testing
{

/// How to create a harness.
struct HarnessConfig
{
    std::uint64_t seed = 1;            ///< random seed
    double frameTime = 1.0 / 60.0;     ///< real seconds per frame
    std::filesystem::path assetsDir{}; ///< empty: the source tree's assets folder
    bool echoLog = false;              ///< also print the debug log to standard error
};

/// A headless engine plus helpers to drive it.
class TestHarness
{
public:
    explicit TestHarness(HarnessConfig config = {});
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    /// The engine.
    Engine& GetEngine() { return *m_engine; }
    /// The temporary data folder.
    const std::filesystem::path& GetDataDir() const { return m_dataDir.GetPath(); }
    /// Real seconds per frame.
    double GetFrameTime() const { return m_config.frameTime; }

    /// Registers a scene.
    void RegisterScene(std::string name, SceneBuilder builder)
    {
        m_engine->RegisterScene(std::move(name), std::move(builder));
    }
    /// Loads a scene at once (outside a frame); false for an unknown name.
    bool LoadScene(std::string_view name) { return m_engine->LoadSceneNow(name); }

    /// Runs n frames.
    void StepFrames(int n);
    /// Runs frames until the game clock has advanced by at least seconds (or maxFrames ran). Returns the
    /// number of frames run. At time scale 0 it stops after maxFrames.
    int StepSeconds(double seconds, int maxFrames = 100000);
    /// Runs frames until the real-time clock has advanced by at least seconds. Returns the frames run.
    int StepRealSeconds(double seconds);
    /// Runs frames until the condition holds or maxFrames ran; true when it held.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 100000);

    /// Queues an action for the next frame's input step (before every other system polls).
    void InjectAtInputPoll(std::function<void(Engine&)> action);

    /// First active object with the name (or path "a/b"), or nullptr.
    SceneObject* Find(std::string_view name) const { return m_engine->Find(name); }
    /// First active object with the tag, or nullptr.
    SceneObject* FindWithTag(std::string_view tag) const { return m_engine->FindWithTag(tag); }
    /// First component of type T on an active object, or nullptr.
    template <class T>
    T* FindObjectOfType() const
    {
        return m_engine->FindObjectOfType<T>();
    }

private:
    class InjectionSystem;
    HarnessConfig m_config;
    TempDir m_dataDir;
    std::unique_ptr<Engine> m_engine;
    InjectionSystem* m_injection = nullptr;
};

} // namespace pv::testing

#pragma once

#include <memory>
#include <string>

namespace pv
{

/// Progress of an asynchronous scene load. The scene is built one step per frame (at the end of the
/// frame); progress runs 0..0.9 while building, holds at 0.9 while activation is not allowed, and becomes 1
/// (IsDone) at the end of the frame in which the new scene replaced the loaded ones. An empty operation
/// (unknown scene) reports done with progress 0 and IsValid() false.
class SceneLoadOperation
{
public:
    SceneLoadOperation() = default;

    /// Load progress 0..1.
    float GetProgress() const { return m_state ? m_state->progress : 0.0f; }
    /// True once the new scene is active (or for an invalid operation).
    bool IsDone() const { return !m_state || m_state->done; }
    /// False when the scene name was not registered.
    bool IsValid() const { return m_state != nullptr; }
    /// Lets the load finish once built (true by default); false holds it at 0.9.
    void SetAllowActivation(bool allow)
    {
        if (m_state)
        {
            m_state->allowActivation = allow;
        }
    }
    /// Whether activation is allowed.
    bool IsActivationAllowed() const { return m_state && m_state->allowActivation; }
    /// The scene being loaded.
    const std::string& GetSceneName() const
    {
        static const std::string empty;
        return m_state ? m_state->sceneName : empty;
    }

    struct State
    {
        std::string sceneName;
        float progress = 0.0f;
        bool done = false;
        bool allowActivation = true;
    };
    explicit SceneLoadOperation(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

} // namespace pv

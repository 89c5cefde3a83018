#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/Input.h"

namespace pv
{

class Engine;

/// Runs the engine's Input at the frame's input poll point: window focus and minimising become
/// Engine::SetApplicationPaused (OnApplicationPause for every component), a quit request becomes
/// Engine::RequestQuit. Tests inject events into GetInput() (directly or from the harness's input hook); they
/// are handled at the next poll.
class InputSystem : public EngineSystem
{
public:
    /// The engine's input system, added when there is none yet.
    static InputSystem& Of(Engine& engine);

    /// The input state.
    Input& GetInput() { return m_input; }
    const Input& GetInput() const { return m_input; }

    void OnAttach(Engine& engine) override;
    void OnInputPoll() override;

private:
    Engine* m_engine = nullptr;
    Input m_input;
};

} // namespace pv

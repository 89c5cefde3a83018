/*
 * Polls the input at each OnInputPoll and turns a quit request into RequestQuit; pause changes
 * arrive separately, through the listener that OnAttach registers once m_engine is set.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Engine.h"

namespace pv
{

InputSystem& InputSystem::Of(Engine& engine)
{
    if (InputSystem* existing = engine.GetSystem<InputSystem>())
    {
        return *existing;
    }
    return engine.AddSystem<InputSystem>();
}

void InputSystem::OnAttach(Engine& engine)
{
    m_engine = &engine;
    m_input.AddPauseListener([this](bool paused) { m_engine->SetApplicationPaused(paused); });
}

void InputSystem::OnInputPoll()
{
    m_input.Poll();
    if (m_input.QuitRequested())
    {
        m_engine->RequestQuit();
    }
}

} // namespace pv

/*
 * Answers a component's questions and requests by passing them to its scene object and, through
 * that, to the engine and its sequence scheduler. The component keeps no engine pointer of its
 * own, so these calls need m_object to be set first. SetEnabled and StartSequence refuse once
 * m_destroyed is set.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace pv
{

Component::~Component() = default;

Transform& Component::GetTransform() const
{
    return m_object->GetTransform();
}

Engine& Component::GetEngine() const
{
    return m_object->GetEngine();
}

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled || m_destroyed)
    {
        return;
    }
    // Stored before the engine is called: ActivateComponent reads the flag to decide on OnEnable,
    // and hooks run from here already see the new value.
    m_enabled = enabled;
    Engine& engine = GetEngine();
    if (enabled)
    {
        engine.ActivateComponent(*this);
    }
    else
    {
        engine.DeactivateComponent(*this, false);
    }
}

bool Component::IsActiveAndEnabled() const
{
    return m_enabled && !m_destroyed && m_object->IsActiveInHierarchy();
}

bool Component::IsDestroying() const
{
    return m_destroyQueued || m_destroyed || m_object->IsDestroying();
}

SequenceHandle Component::StartSequence(Sequence&& sequence)
{
    if (m_destroyed || !m_object->IsActiveInHierarchy() || IsDestroying())
    {
        Log::Warning("sequence not started: object \"" + m_object->GetName() +
                     "\" is inactive or being destroyed");
        Sequence discarded = std::move(sequence);
        return {};
    }
    return GetEngine().GetSequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(const SequenceHandle& handle)
{
    // A handle of another component's sequence is left alone.
    if (GetEngine().GetSequences().Owns(*this, handle))
    {
        handle.Stop();
    }
}

void Component::StopAllSequences()
{
    GetEngine().GetSequences().StopAll(*this);
}

} // namespace pv

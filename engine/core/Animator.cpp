/*
 * Keeps named booleans in a small list that is searched by name, and runs a parameter's reaction
 * when SetBool changes its value. Parameters are declared with AddBool first; declaring one runs
 * no reaction, so the object should already match the initial value.
 */
#include "engine/core/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <utility>

namespace pv
{

void Animator::AddBool(std::string name, bool initial, Reaction reaction)
{
    if (Parameter* existing = Find(name))
    {
        existing->value = initial;
        existing->reaction = std::move(reaction);
        return;
    }
    m_parameters.push_back({std::move(name), initial, std::move(reaction)});
}

void Animator::SetBool(std::string_view name, bool value)
{
    Parameter* parameter = Find(name);
    if (parameter == nullptr)
    {
        // Remembers reported names, so a call repeated each frame does not flood the log.
        if (std::find(m_unknownLogged.begin(), m_unknownLogged.end(), name) == m_unknownLogged.end())
        {
            m_unknownLogged.emplace_back(name);
            Log::Warning("animator: " + GetObject().GetName() + " has no parameter \"" + std::string(name) +
                         "\"");
        }
        return;
    }
    if (parameter->value == value)
    {
        return;
    }
    // Stored before the reaction runs, so a reaction that reads the parameter sees the new value,
    // and setting that value again returns early.
    parameter->value = value;
    if (parameter->reaction)
    {
        parameter->reaction(GetObject(), value);
    }
}

bool Animator::GetBool(std::string_view name) const
{
    const Parameter* parameter = Find(name);
    return parameter != nullptr && parameter->value;
}

bool Animator::HasBool(std::string_view name) const
{
    return Find(name) != nullptr;
}

Animator::Parameter* Animator::Find(std::string_view name)
{
    return const_cast<Parameter*>(std::as_const(*this).Find(name));
}

const Animator::Parameter* Animator::Find(std::string_view name) const
{
    const auto it = std::find_if(m_parameters.begin(), m_parameters.end(),
                                 [name](const Parameter& p) { return p.name == name; });
    // Points into the vector: an AddBool that appends may invalidate it.
    return it != m_parameters.end() ? &*it : nullptr;
}

} // namespace pv

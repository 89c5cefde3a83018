#pragma once
// An animation controller with boolean parameters. The scene gives each parameter a reaction that plays the
// change on the object (a tween of a look, a resized collider); code only sets the parameters. A parameter
// runs its reaction only when its value changes.

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

/// Boolean parameters with the reactions that play their changes (see the file comment).
class Animator : public Component
{
public:
    /// Plays a change of a parameter on the animator's object.
    using Reaction = std::function<void(SceneObject& object, bool value)>;

    /// Declares a parameter with its starting value and its reaction (scene data). A second declaration of
    /// the same name replaces the first.
    void AddBool(std::string name, bool initial, Reaction reaction);
    /// Sets a parameter; the reaction runs when the value changes. An unknown name is logged once.
    void SetBool(std::string_view name, bool value);
    /// A parameter's value (false for an unknown name).
    bool GetBool(std::string_view name) const;
    /// True when the parameter is declared.
    bool HasBool(std::string_view name) const;

private:
    struct Parameter
    {
        std::string name;
        bool value = false;
        Reaction reaction;
    };
    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;

    std::vector<Parameter> m_parameters;
    std::vector<std::string> m_unknownLogged;
};

} // namespace pv

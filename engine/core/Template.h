#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace pv
{

class SceneObject;

/// A recipe that builds an object tree: a name and a function that fills a fresh root object (named
/// "<name>(Clone)") with components and children. Copies share the same recipe. An empty template clones
/// to nothing. Engine::Clone runs the recipe, places the copy, then runs the creation hooks of the tree.
class Template
{
public:
    /// Fills the root of a new copy (set its local transform, add components and children).
    using Builder = std::function<void(SceneObject& root)>;

    Template() = default;
    Template(std::string name, Builder builder)
        : m_recipe(std::make_shared<Recipe>(Recipe{std::move(name), std::move(builder)}))
    {
    }

    /// True when no recipe is held.
    bool IsEmpty() const { return !m_recipe || !m_recipe->builder; }
    explicit operator bool() const { return !IsEmpty(); }
    /// The template's name ("" when empty).
    const std::string& GetName() const
    {
        static const std::string empty;
        return m_recipe ? m_recipe->name : empty;
    }
    /// Runs the recipe on a root object (used by Engine::Clone).
    void Build(SceneObject& root) const
    {
        if (!IsEmpty())
        {
            m_recipe->builder(root);
        }
    }

private:
    struct Recipe
    {
        std::string name;
        Builder builder;
    };
    std::shared_ptr<const Recipe> m_recipe;
};

} // namespace pv

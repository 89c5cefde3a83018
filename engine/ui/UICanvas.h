#pragma once

#include "engine/core/Component.h"

namespace pv
{

/// The root of an interface: its object's subtree is drawn over the world on the 450 x 800 design canvas
/// and takes touches. Canvases draw in ascending sort order (then in the order they were enabled).
class UICanvas : public Component
{
public:
    /// Draw order among canvases (default 0; higher draws on top and is hit first).
    void SetSortOrder(int order) { m_sortOrder = order; }
    int GetSortOrder() const { return m_sortOrder; }

    void OnEnable() override;
    void OnDisable() override;

private:
    int m_sortOrder = 0;
};

} // namespace pv

#pragma once

#include "engine/ui/UIElement.h"

namespace pv
{

/// A plain interface rectangle: draws nothing, takes touches when asked (touch blockers, layout boxes).
class UIRect : public UIElement
{
public:
    explicit UIRect(bool takesTouches = false) : UIElement(takesTouches) {}
};

} // namespace pv

#pragma once

#include "engine/ui/UIElement.h"

/// An interface rectangle that draws nothing and shows its children only inside itself: the window of a
/// slider. It takes no touches.
class ClipView : public pv::UIElement
{
public:
    ClipView() : pv::UIElement(false) {}
    bool ClipsChildren() const override { return true; }
};

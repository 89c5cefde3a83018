#pragma once

#include "engine/core/Color.h"

namespace pv
{

/// Something with a colour that tweens can read and write (sprites, labels, images implement it).
/// A class that implements it must also be a Component, so that tweens can tell when it is gone.
class ColorTarget
{
public:
    virtual ~ColorTarget() = default;
    /// Current colour.
    virtual Color GetColor() const = 0;
    /// Replaces the colour.
    virtual void SetColor(const Color& color) = 0;
};

} // namespace pv

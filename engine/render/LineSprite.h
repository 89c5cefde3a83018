#pragma once

#include "engine/core/Vector2.h"
#include "engine/render/SpriteRenderer.h"

namespace pv
{

/// A sprite renderer that shows a straight line: SetLine places its object at the midpoint, turns it along
/// the line and sizes the sprite to the line's length and thickness. Uses the "white" sprite unless another
/// is set.
class LineSprite : public SpriteRenderer
{
public:
    /// Shows a line from start to end (world units) of the given thickness (world units).
    void SetLine(Vector2 start, Vector2 end, float thickness);

    void OnCreate() override;
};

} // namespace pv

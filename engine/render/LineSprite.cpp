/*
 * Shows a line by moving, turning and sizing its own object.
 */
#include "engine/render/LineSprite.h"

#include "engine/core/Transform.h"

#include <cmath>
#include <numbers>

namespace pv
{

void LineSprite::OnCreate()
{
    if (GetSprite() == nullptr)
    {
        SetSprite("white");
    }
}

void LineSprite::SetLine(Vector2 start, Vector2 end, float thickness)
{
    const Vector2 d = end - start;
    const Vector2 mid = (start + end) * 0.5f;
    Transform& t = GetTransform();
    // The depth is kept. A line from (0, 0) to (3, 4) is centred at (1.5, 2), turned 53.13 degrees
    // and 5 long.
    const float z = t.GetPosition().z;
    t.SetPosition({mid.x, mid.y, z});
    t.SetRotation(std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>);
    SetSize({d.Length(), thickness});
}

} // namespace pv

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace pv
{
class SpriteRenderer;
}

/// Scrolls the texture of this object's sprite endlessly upwards: one full texture height every
/// `scrollSpeed` seconds of game time. The offset wraps within one texture height, so it never loses
/// precision however long the scene runs.
class ScrollBackground : public pv::Component
{
public:
    /// Seconds per full texture height.
    float scrollSpeed = 30.0f;

    /// The current texture offset (whole-texture units).
    const pv::Vector2& GetOffset() const { return m_offset; }

    void OnStart() override;
    void OnUpdate() override;

private:
    pv::Ref<pv::SpriteRenderer> m_renderer;
    pv::Vector2 m_offset{};
};

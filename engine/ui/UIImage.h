#pragma once

#include "engine/core/ColorTarget.h"
#include "engine/ui/UIElement.h"

#include <string>
#include <string_view>

namespace pv
{

struct Sprite;

/// An interface picture: a sprite (or, without one, a plain rectangle) in a colour, stretched to the
/// element's rectangle (nine-sliced when the sprite has a border), optionally filled only from the left up
/// to a fraction. Takes touches by default.
class UIImage : public UIElement, public ColorTarget
{
public:
    UIImage() : UIElement(true) {}

    /// The sprite to draw (null: a plain rectangle). Forgets any sprite name.
    void SetSprite(const Sprite* sprite);
    /// A sprite by name from the render system's library ("nation/flag_kr", "button"), looked up when drawn;
    /// an empty name means none.
    void SetSprite(std::string_view name);
    /// The sprite set directly or found by name (null until a named one was looked up).
    const Sprite* GetSprite() const { return m_sprite; }
    /// The sprite name given, or empty.
    const std::string& GetSpriteName() const { return m_spriteName; }
    /// Draws nothing when no sprite is set or found, instead of a plain rectangle (default false).
    void SetHideWithoutSprite(bool hide) { m_hideWithoutSprite = hide; }

    /// Colour with alpha (white by default).
    Color GetColor() const override { return m_color; }
    void SetColor(const Color& color) override { m_color = color; }

    /// Fraction 0..1 of the width drawn, from the left (1 by default).
    void SetFillAmount(float amount);
    float GetFillAmount() const { return m_fill; }

    void DrawElement(const UIDrawContext& context, const SDL_FRect& rect) override;

private:
    const Sprite* ResolveSprite(const UIDrawContext& context);

    const Sprite* m_sprite = nullptr;
    std::string m_spriteName;
    bool m_spriteLooked = false;
    bool m_hideWithoutSprite = false;
    Color m_color = Color::White();
    float m_fill = 1.0f;
};

} // namespace pv

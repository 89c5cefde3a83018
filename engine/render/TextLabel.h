#pragma once

#include "engine/core/Color.h"
#include "engine/core/ColorTarget.h"
#include "engine/core/Vector2.h"
#include "engine/render/FontFace.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"

#include <string>
#include <string_view>

namespace pv
{

/// Text drawn in the world at its object (brick numbers and the like). The text is rasterised at the output
/// resolution through the render system's text cache, so it stays sharp at any view height; colour and
/// opacity changes do not rasterise again.
class TextLabel : public Renderer, public ColorTarget
{
public:
    /// The text (UTF-8).
    const std::string& GetText() const { return m_text; }
    void SetText(std::string_view text);

    /// Font face (Latin by default).
    FontFace GetFace() const { return m_face; }
    void SetFace(FontFace face) { m_face = face; }
    /// Em height in world units before the object's y scale (0.5 by default).
    float GetFontSize() const { return m_fontSize; }
    void SetFontSize(float worldUnits) { m_fontSize = worldUnits; }
    /// Which side of the text sits at the object (centre by default); also aligns wrapped lines.
    TextAlign GetAlignment() const { return m_align; }
    void SetAlignment(TextAlign align) { m_align = align; }
    /// Wrap width in world units (0, the default: one line per '\n').
    float GetWrapWidth() const { return m_wrapWidth; }
    void SetWrapWidth(float worldUnits) { m_wrapWidth = worldUnits; }

    /// Text colour and opacity (white by default).
    Color GetColor() const override { return m_color; }
    void SetColor(const Color& color) override { m_color = color; }

    /// Size of the text in world units as last drawn (an estimate before the first draw).
    Vector2 GetWorldSize() const;

    WorldRect GetBounds() const override;
    /// Never before the first draw (the size is only estimated until then); rotated labels are tested
    /// with the circle around them.
    bool IsOutside(const WorldRect& view) const override;
    void Draw(RenderSystem& system, const CameraView& view) override;

private:
    std::string m_text;
    FontFace m_face = FontFace::Latin;
    float m_fontSize = 0.5f;
    TextAlign m_align = TextAlign::Center;
    float m_wrapWidth = 0.0f;
    Color m_color = Color::White();
    Vector2 m_drawnSize{-1.0f, -1.0f}; // world units, negative until drawn
};

} // namespace pv

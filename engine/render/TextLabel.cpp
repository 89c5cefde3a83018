/*
 * Draws a text at its object's pose by asking the text cache for a texture at the final pixel size
 * and copying it unscaled, placed by alignment. Draw also records the size it got, in world units,
 * in m_drawnSize; the size, bounds and visibility queries work from that, and a negative value
 * there means not measured yet.
 */
#include "engine/render/TextLabel.h"
#include "engine/render/DrawCalls.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/TextScript.h"

#include <algorithm>
#include <cmath>

namespace pv
{

void TextLabel::SetText(std::string_view text)
{
    // Setting the same text again keeps the measured size.
    if (text != m_text)
    {
        m_text.assign(text);
        m_drawnSize = {-1.0f, -1.0f};
    }
}

Vector2 TextLabel::GetWorldSize() const
{
    if (m_drawnSize.x >= 0.0f)
    {
        return m_drawnSize;
    }
    // Not drawn yet: about 0.6 em per character, one line.
    std::size_t count = 0;
    // Counts decoded characters, not bytes: ten of them at font size 0.5 and scale 1 give 3 x 0.5.
    for (std::size_t pos = 0; pos < m_text.size();)
    {
        DecodeUtf8(m_text, pos);
        ++count;
    }
    const float scaleY = std::abs(GetWorldScale2D().y);
    return {0.6f * m_fontSize * scaleY * static_cast<float>(count), m_fontSize * scaleY};
}

WorldRect TextLabel::GetBounds() const
{
    Vector2 position;
    float rotation = 0.0f;
    GetDrawPose(position, rotation);
    const Vector2 size = GetWorldSize();
    // The anchor is the left edge, right edge or middle of the text: a left-aligned text 4 wide at
    // x = 10 has its centre at 12.
    const float shift = m_align == TextAlign::Left ? 0.5f : m_align == TextAlign::Right ? -0.5f : 0.0f;
    return WorldRect::FromCenter({position.x + shift * size.x, position.y}, size);
}

bool TextLabel::IsOutside(const WorldRect& view) const
{
    // The size is only a guess until Draw has run, so the label is not culled on it.
    if (m_drawnSize.x < 0.0f)
    {
        return false;
    }
    Vector2 position;
    float rotation = 0.0f;
    GetDrawPose(position, rotation);
    if (rotation == 0.0f)
    {
        return Renderer::IsOutside(view);
    }
    // The text turns about its anchor, which lies inside it: the circle of its diagonal holds it.
    const float reach = m_drawnSize.Length();
    return !WorldRect::FromCenter(position, {2.0f * reach, 2.0f * reach}).Overlaps(view);
}

void TextLabel::Draw(RenderSystem& system, const CameraView& view)
{
    if (m_text.empty())
    {
        m_drawnSize = {0.0f, 0.0f};
        return;
    }
    const float ppu = view.PixelsPerUnit();
    const Vector2 scale = GetWorldScale2D();
    // Font size 0.5 at 100 pixels per unit gives 50; a change of zoom that alters this number asks
    // the cache for another texture.
    const int sizePx =
        std::clamp(static_cast<int>(std::lround(m_fontSize * std::abs(scale.y) * ppu)), 1, 512);
    // 0 means no wrapping, so a very narrow positive width is held at 1 instead of rounding down
    // to it.
    const int wrapPx =
        m_wrapWidth > 0.0f ? std::max(1, static_cast<int>(m_wrapWidth * std::abs(scale.x) * ppu)) : 0;
    const TextTexture* text = system.GetTextCache().Get(
        m_text, {.face = m_face, .sizePx = sizePx, .wrapWidthPx = wrapPx, .align = m_align});
    if (text == nullptr)
    {
        m_drawnSize = {0.0f, 0.0f};
        return;
    }
    m_drawnSize = {static_cast<float>(text->width) / ppu, static_cast<float>(text->height) / ppu};
    // Tested after measuring, so a fully faded label still has its real size.
    if (m_color.a <= 0.0f)
    {
        return;
    }
    Vector2 position;
    float rotation = 0.0f;
    GetDrawPose(position, rotation);
    const SDL_FPoint anchor = view.WorldToPixel(position);
    const float w = static_cast<float>(text->width);
    const float h = static_cast<float>(text->height);
    const float left = m_align == TextAlign::Left    ? anchor.x
                       : m_align == TextAlign::Right ? anchor.x - w
                                                     : anchor.x - w * 0.5f;
    const SDL_FRect dst{left, anchor.y - h * 0.5f, w, h};
    const SDL_Color color = ToSdlColor(m_color);
    SDL_SetTextureColorMod(text->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(text->texture, color.a);
    if (rotation == 0.0f)
    {
        DrawCalls::Copy(system.GetSdlRenderer(), text->texture, nullptr, &dst);
    }
    else
    {
        // SDL takes the pivot relative to dst, here (0, h / 2) for left-aligned text, and turns
        // clockwise, hence the negated angle.
        const SDL_FPoint pivot{anchor.x - dst.x, anchor.y - dst.y};
        DrawCalls::CopyEx(system.GetSdlRenderer(), text->texture, nullptr, &dst, -rotation, &pivot,
                          SDL_FLIP_NONE);
    }
}

} // namespace pv

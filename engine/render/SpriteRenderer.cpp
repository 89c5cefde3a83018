#include "engine/render/SpriteRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/QuadClipper.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace pv
{

namespace
{

/// True when the quad's corners (in order round it) lie on an axis-aligned rectangle.
bool Upright(const SDL_FPoint (&c)[4])
{
    return (c[0].x == c[3].x && c[1].x == c[2].x && c[0].y == c[1].y && c[2].y == c[3].y) ||
           (c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y);
}

/// True when two vectors are the same bits (so -0 and NaN count as themselves).
bool SameBits(const Vector2& a, const Vector2& b)
{
    return std::memcmp(&a, &b, sizeof(Vector2)) == 0;
}

/// Degrees a far larger sprite standing upright is turned by (see Draw).
constexpr float kOffUpright = 0.01f;

/// True when a w x h pixel box is far larger than a screen of the given size.
bool FarLargerThan(float w, float h, int screenWidth, int screenHeight)
{
    const float side = static_cast<float>(std::max(screenWidth, screenHeight));
    return w * h > 4.0f * side * side || std::max(w, h) > 4.0f * side;
}

/// The smallest rectangle holding the corners.
SDL_FRect Box(const SDL_FPoint (&c)[4])
{
    const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [top, bottom] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    return {left, top, right - left, bottom - top};
}

} // namespace

// The name is looked up once, now, and the pointer kept. If the name is unknown at this moment the
// renderer stays empty until it is set again, even if such a sprite is added later. Without a
// render system the sprite is null.
void SpriteRenderer::SetSprite(std::string_view name)
{
    RenderSystem* system = GetEngine().GetSystem<RenderSystem>();
    m_sprite = system != nullptr ? system->GetSprites().Get(name) : nullptr;
}

void SpriteRenderer::SetSprite(std::string_view name, std::string_view fallback)
{
    RenderSystem* system = GetEngine().GetSystem<RenderSystem>();
    m_sprite = system != nullptr ? system->GetSprites().Get(name, fallback) : nullptr;
}

WorldRect SpriteRenderer::GetBounds() const
{
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    GetDrawPlacement(position, rotation, scale);
    BoundsMemo& memo = m_boundsMemo;
    if (memo.known && SameBits(memo.position, position) &&
        std::memcmp(&memo.rotation, &rotation, sizeof rotation) == 0 && SameBits(memo.scale, scale) &&
        SameBits(memo.size, m_size))
    {
        return memo.bounds;
    }
    const float hx = std::abs(m_size.x * scale.x) * 0.5f;
    const float hy = std::abs(m_size.y * scale.y) * 0.5f;
    const float radians = rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::abs(std::cos(radians));
    const float s = std::abs(std::sin(radians));
    memo = {position,
            rotation,
            scale,
            m_size,
            WorldRect::FromCenter(position, {2.0f * (c * hx + s * hy), 2.0f * (s * hx + c * hy)}),
            true};
    return memo.bounds;
}

void SpriteRenderer::Draw(RenderSystem& system, const CameraView& view)
{
    if (m_sprite == nullptr || m_color.a <= 0.0f)
    {
        return;
    }
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    GetDrawPlacement(position, rotation, scale);
    const float ppu = view.PixelsPerUnit();
    const float w = std::abs(m_size.x * scale.x) * ppu;
    const float h = std::abs(m_size.y * scale.y) * ppu;
    if (w <= 0.0f || h <= 0.0f)
    {
        return;
    }
    const SDL_FPoint centre = view.WorldToPixel(position);
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    const SDL_Color color = ToSdlColor(m_color);
    if (m_sliceWorldPerPixel > 0.0f && rotation == 0.0f && m_sprite->border.Any())
    {
        system.GetBatch().Flush();
        SpriteDraw::Sliced(system.GetScaledCopies(), *m_sprite, dst, m_sliceWorldPerPixel * ppu, color,
                           m_blend);
        return;
    }
    if (rotation == 0.0f && (m_offset != Vector2{0.0f, 0.0f} || m_tiling != Vector2{1.0f, 1.0f}))
    {
        system.GetBatch().Flush();
        SpriteDraw::Tiled(system.GetScaledCopies(), system.GetSparseCopies(), *m_sprite, dst, m_offset.x,
                          m_offset.y, m_tiling.x, m_tiling.y, color, m_blend);
        return;
    }
    const bool flipped = m_flipX != (m_size.x * scale.x < 0.0f) || m_flipY != (m_size.y * scale.y < 0.0f);
    // SDL's software renderer turns or flips a copy into a picture of the whole box before it cuts it to
    // the output: a sprite drawn far larger than the output (a hostile output size stretches the field)
    // would cost memory and time in proportion to its size, where two triangles cost what shows.
    const bool huge = (rotation != 0.0f || flipped) &&
                      FarLargerThan(w, h, system.GetScreenWidth(), system.GetScreenHeight());
    if (huge)
    {
        // Turned a hair off the upright, so SDL takes the quad for triangles (an upright one it would copy).
        const float upright = std::fmod(rotation, 90.0f) == 0.0f ? kOffUpright : 0.0f;
        DrawTurned(system, view, position, -(rotation + upright), w, h, color);
        return;
    }
    if (rotation != 0.0f &&
        (!system.GetDevice().IsSoftware() || system.GetBatch().IsSolid(m_sprite->texture)))
    {
        DrawTurned(system, view, position, -rotation, w, h, color);
        return;
    }
    system.GetBatch().Flush();
    if (rotation == 0.0f && system.GetDevice().IsSoftware() && system.GetBatch().IsSolid(m_sprite->texture))
    {
        // The same pixels as a copy, and the white texture keeps to triangles (SDL rebuilds a texture's blit,
        // allocating, each time it changes between tinted copies and untinted triangles).
        SpriteDraw::Filled(system.GetSdlRenderer(), dst, color, m_blend);
        return;
    }
    int flip = SDL_FLIP_NONE;
    if (m_flipX != (m_size.x * scale.x < 0.0f))
    {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (m_flipY != (m_size.y * scale.y < 0.0f))
    {
        flip |= SDL_FLIP_VERTICAL;
    }
    SpriteDraw::Simple(system.GetScaledCopies(), *m_sprite, dst, -rotation,
                       static_cast<SDL_RendererFlip>(flip), color, m_blend);
}

void SpriteRenderer::DrawTurned(RenderSystem& system, const CameraView& view, Vector2 position,
                                float screenDegrees, float w, float h, SDL_Color color) const
{
    if (color.a == 0 || m_sprite->texture == nullptr)
    {
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(m_sprite->texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect& r = m_sprite->region;
    float u0 = static_cast<float>(r.x) / static_cast<float>(tw);
    float v0 = static_cast<float>(r.y) / static_cast<float>(th);
    float u1 = static_cast<float>(r.x + r.w) / static_cast<float>(tw);
    float v1 = static_cast<float>(r.y + r.h) / static_cast<float>(th);
    const Vector2 scale = GetWorldScale2D();
    if (system.GetBatch().IsSolid(m_sprite->texture))
    {
        // Every texel is white: sampling between the outer texel centres keeps the sampler inside the
        // texture. (SDL's software renderer draws an axis-aligned quad as a copy of that part.)
        u0 = (static_cast<float>(r.x) + 0.5f) / static_cast<float>(tw);
        v0 = (static_cast<float>(r.y) + 0.5f) / static_cast<float>(th);
        u1 = (static_cast<float>(r.x + r.w) - 0.5f) / static_cast<float>(tw);
        v1 = (static_cast<float>(r.y + r.h) - 0.5f) / static_cast<float>(th);
    }
    else if (m_flipX != (m_size.x * scale.x < 0.0f))
    {
        std::swap(u0, u1);
    }
    if (m_flipY != (m_size.y * scale.y < 0.0f))
    {
        std::swap(v0, v1);
    }
    // Corners of the w x h pixel box turned clockwise on screen about its centre, as SDL_RenderCopyEx turns.
    SDL_FPoint c = view.WorldToPixel(position);
    if (system.GetDevice().IsSoftware())
    {
        // SDL's software renderer copies into the box cut to whole pixels (corner and size truncated);
        // turning that box keeps every line as wide and long as a copy draws it.
        const float left = std::trunc(c.x - w * 0.5f);
        const float top = std::trunc(c.y - h * 0.5f);
        w = std::trunc(w);
        h = std::trunc(h);
        c = {left + w * 0.5f, top + h * 0.5f};
    }
    const float radians = screenDegrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    const auto corner = [&](float dx, float dy) {
        return SDL_FPoint{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
    };
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    const SDL_FPoint corners[4] = {corner(-hw, -hh), corner(hw, -hh), corner(hw, hh), corner(-hw, hh)};
    if (system.GetDevice().IsSoftware() && Upright(corners) && system.GetBatch().IsSolid(m_sprite->texture))
    {
        // SDL's software renderer turns some upright quads into tinted copies of the white texture and draws
        // the rest as triangles; a fill of the box draws what the copy draws and keeps the texture to
        // triangles (SDL rebuilds its blit, allocating, whenever it changes between the two).
        system.GetBatch().Flush();
        SpriteDraw::Filled(system.GetSdlRenderer(), Box(corners), color, m_blend);
        return;
    }
    const SDL_Vertex quad[4] = {{corners[0], color, {u0, v0}},
                                {corners[1], color, {u1, v0}},
                                {corners[2], color, {u1, v1}},
                                {corners[3], color, {u0, v1}}};
    const float screenW = static_cast<float>(system.GetScreenWidth());
    const float screenH = static_cast<float>(system.GetScreenHeight());
    if (FarLargerThan(w, h, system.GetScreenWidth(), system.GetScreenHeight()))
    {
        // Only the part over the output, so the rasteriser's coordinates stay near it.
        QuadClipper::Polygon part{};
        const int n = QuadClipper::Clip(quad, {-2.0f, -2.0f, screenW + 4.0f, screenH + 4.0f}, part);
        if (n < 3)
        {
            return;
        }
        const GeometryBatch::Span span =
            system.GetBatch().Reserve(m_sprite->texture, m_blend, n, (n - 2) * 3);
        for (int i = 0; i < n; ++i)
        {
            span.vertices[i] = part[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i + 2 < n; ++i)
        {
            span.indices[i * 3] = span.firstIndex;
            span.indices[i * 3 + 1] = span.firstIndex + i + 1;
            span.indices[i * 3 + 2] = span.firstIndex + i + 2;
        }
        return;
    }
    SDL_Vertex* v = system.GetBatch().ReserveQuads(m_sprite->texture, m_blend, 1);
    for (int i = 0; i < 4; ++i)
    {
        v[i] = quad[i];
    }
}

} // namespace pv

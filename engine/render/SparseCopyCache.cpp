/*
 * Replaces additive, nearest-scaled copies of textures with few visible texels by filled
 * rectangles, grouped by colour. Begin() decides whether a texture qualifies and opens a run,
 * Add() records each copy, and End() turns every inked texel of every copy into rectangles and
 * fills them. The texels come from Read(), which reads a texture back once; Find() keeps the
 * result under the texture's pointer. m_run marks an open run: while it is null, Add() records
 * nothing and End() draws nothing.
 */
#include "engine/render/SparseCopyCache.h"
#include "engine/render/DrawCalls.h"

#include "engine/render/PlainOutput.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextureState.h"

#include <algorithm>
#include <utility>

namespace pv
{

namespace
{

/// c * m / 255, truncated, as SDL's blitters modulate and premultiply.
unsigned Modulate(unsigned c, unsigned m)
{
    return c * m / 255u;
}

/// The first output pixel of a stretch with 16.16 step `step` that shows source pixel `index` or a later one:
/// the smallest k with step / 2 + k * step >= index << 16, at most `length`.
int FirstShowing(int index, std::uint32_t step, int length)
{
    // Pixel k samples the source at step / 2 + k * step. For 4 texels over 8 pixels the step is
    // 32768, so index 1 needs 65536 - 16384 = 49152, which rounds up to k = 2.
    const std::int64_t need = (static_cast<std::int64_t>(index) << 16) - static_cast<std::int64_t>(step / 2);
    const std::int64_t k = need <= 0 ? 0 : (need + step - 1) / step;
    // The truncated step can put the end of the last texel past the output: 1 texel over 1000
    // pixels has step 65 and gives k = 1008, cut to 1000.
    return static_cast<int>(std::min<std::int64_t>(k, length));
}

std::uint32_t Step(int sourceLength, int outputLength)
{
    // The output length must not be zero; Add() rejects such copies before it gets here.
    return (static_cast<std::uint32_t>(sourceLength) << 16) / static_cast<std::uint32_t>(outputLength);
}

std::uint32_t Packed(SDL_Color c)
{
    // Two colours have the same key exactly when all four channels match, so the key serves both
    // to sort and to compare.
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

} // namespace

SparseCopyCache::SparseCopyCache(SDL_Renderer* renderer, bool software, Stable stable)
    : m_renderer(renderer), m_software(software), m_stable(std::move(stable))
{
    m_parts.reserve(64);
    m_rects.reserve(1024);
}

bool SparseCopyCache::Begin(SDL_Texture* texture)
{
    // Dropping the old run first means that each early return below leaves no run open.
    m_run = nullptr;
    m_parts.clear();
    // The cached texels are not compared with the texture again, so the m_stable callback has to
    // accept it first; without a callback nothing qualifies.
    if (!m_software || texture == nullptr || !m_stable || !m_stable(texture))
    {
        return false;
    }
    // Both starting values fail the test below, so a query that leaves them untouched ends in
    // false.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureScaleMode(texture, &mode);
    // Clamped addition gives the same sum in whatever order it is done, which lets End() draw by
    // colour instead of by copy. Nearest scaling makes each texel a solid rectangle.
    if (blend != SDL_BLENDMODE_ADD || mode != SDL_ScaleModeNearest || !IsPlainOutput(m_renderer))
    {
        return false;
    }
    const Ink& ink = Find(texture);
    if (!ink.sparse)
    {
        return false;
    }
    // The modulation and output size are taken once here and hold for the whole run; later changes
    // to the texture's modulation do not reach it.
    SDL_GetTextureColorMod(texture, &m_mod.r, &m_mod.g, &m_mod.b);
    SDL_GetTextureAlphaMod(texture, &m_mod.a);
    SDL_GetRendererOutputSize(m_renderer, &m_outputW, &m_outputH);
    m_run = &ink;
    return true;
}

void SparseCopyCache::Add(const SDL_Rect& src, const SDL_FRect& dst)
{
    if (m_run == nullptr)
    {
        return;
    }
    // SDL keeps the part of the region inside the texture, and cuts the destination to whole pixels.
    SDL_Rect inside{};
    const SDL_Rect whole{0, 0, m_run->width, m_run->height};
    // The casts truncate towards zero, so -0.5 becomes 0, not -1.
    const SDL_Rect cut{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};
    // Cutting the source does not shrink the destination: what is left of the region is stretched
    // over the whole of it.
    if (SDL_IntersectRect(&src, &whole, &inside) == SDL_FALSE || cut.w <= 0 || cut.h <= 0)
    {
        return;
    }
    // Only copies wholly outside are dropped; AddRects() trims those that reach over an edge.
    if (cut.x >= m_outputW || cut.y >= m_outputH || cut.x + cut.w <= 0 || cut.y + cut.h <= 0)
    {
        return;
    }
    m_parts.push_back({inside, cut, Step(inside.w, cut.w), Step(inside.h, cut.h)});
}

void SparseCopyCache::End()
{
    // Reset even without a run, so the count covers just the latest End().
    m_fills = 0;
    if (m_run == nullptr)
    {
        return;
    }
    if (!m_parts.empty())
    {
        // The renderer's draw colour and blend mode are borrowed for the fills and put back
        // afterwards.
        SDL_Color previous{};
        SDL_BlendMode previousBlend = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawColor(m_renderer, &previous.r, &previous.g, &previous.b, &previous.a);
        SDL_GetRenderDrawBlendMode(m_renderer, &previousBlend);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_ADD);
        // Each colour's rectangles are gathered from all the copies first, so the draw colour is
        // set once per colour.
        for (const Colour& colour : m_run->colours)
        {
            const SDL_Color added = Added(colour.rgba);
            // Modulation can bring a dim colour down to black, and adding black changes nothing.
            if (added.r == 0 && added.g == 0 && added.b == 0)
            {
                continue;
            }
            m_rects.clear();
            for (std::size_t i = colour.first; i < colour.first + colour.count; ++i)
            {
                AddRects(m_run->texels[i]);
            }
            if (!m_rects.empty())
            {
                // At full alpha an additive fill adds the colour itself.
                SDL_SetRenderDrawColor(m_renderer, added.r, added.g, added.b, 255);
                Fill();
            }
        }
        SDL_SetRenderDrawColor(m_renderer, previous.r, previous.g, previous.b, previous.a);
        SDL_SetRenderDrawBlendMode(m_renderer, previousBlend);
    }
    m_run = nullptr;
    m_parts.clear();
}

void SparseCopyCache::Fill()
{
    // SDL copies the rectangles of one call into a buffer of its own, on the heap past 128 bytes.
    constexpr std::size_t kChunk = 7;
    // Seven rectangles of four floats take 112 bytes, within that limit. Sixteen rectangles go out
    // as 7, 7 and 2, and m_fills grows by three.
    for (std::size_t first = 0; first < m_rects.size(); first += kChunk)
    {
        const std::size_t count = std::min(kChunk, m_rects.size() - first);
        DrawCalls::FillRects(m_renderer, m_rects.data() + first, static_cast<int>(count));
        ++m_fills;
    }
}

SDL_Color SparseCopyCache::Added(SDL_Color rgba) const
{
    unsigned r = rgba.r;
    unsigned g = rgba.g;
    unsigned b = rgba.b;
    unsigned a = rgba.a;
    // Tint, then alpha, then premultiplication, each truncated on its own; merging steps could
    // change a result by one. Red 200 at alpha 255 with an alpha modulation of 128 gives 200 * 128
    // / 255 = 100.
    if (m_mod.r != 255 || m_mod.g != 255 || m_mod.b != 255)
    {
        r = Modulate(r, m_mod.r);
        g = Modulate(g, m_mod.g);
        b = Modulate(b, m_mod.b);
    }
    if (m_mod.a != 255)
    {
        a = Modulate(a, m_mod.a);
    }
    if (a < 255)
    {
        r = Modulate(r, a);
        g = Modulate(g, a);
        b = Modulate(b, a);
    }
    return {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255};
}

void SparseCopyCache::AddRects(const Texel& texel)
{
    for (const Part& part : m_parts)
    {
        // The texel's place within the copied region; texels outside it do not show in this copy.
        const int u = texel.x - part.src.x;
        const int v = texel.y - part.src.y;
        if (u < 0 || v < 0 || u >= part.src.w || v >= part.src.h)
        {
            continue;
        }
        // A texel ends where the next one starts, so neighbours neither overlap, which would add
        // twice, nor leave a gap. With 4 texels over 8 pixels at cut.x = 10, texel 1 covers pixels
        // 12 and 13.
        const int x0 = std::max(0, part.cut.x + FirstShowing(u, part.stepX, part.cut.w));
        const int x1 = std::min(m_outputW, part.cut.x + FirstShowing(u + 1, part.stepX, part.cut.w));
        const int y0 = std::max(0, part.cut.y + FirstShowing(v, part.stepY, part.cut.h));
        const int y1 = std::min(m_outputH, part.cut.y + FirstShowing(v + 1, part.stepY, part.cut.h));
        // Empty when the copy is shrunk and no pixel samples this texel, or when the output's edge
        // cuts it away.
        if (x1 > x0 && y1 > y0)
        {
            m_rects.push_back({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                               static_cast<float>(y1 - y0)});
        }
    }
}

const SparseCopyCache::Ink& SparseCopyCache::Find(SDL_Texture* texture)
{
    auto it = m_inks.find(texture);
    if (it == m_inks.end())
    {
        // A texture found not to be sparse is stored too, so it is not read back again on each
        // Begin().
        it = m_inks.emplace(texture, Read(texture)).first;
    }
    return it->second;
}

SparseCopyCache::Ink SparseCopyCache::Read(SDL_Texture* texture) const
{
    // The ink is marked sparse only after everything has been read and counted, so each early
    // return hands back one that was never marked.
    Ink ink;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(texture, &format, nullptr, &ink.width, &ink.height);
    // Pixels can be read back from a render target but not from any texture directly, so the
    // texture is first copied into a target of its own size.
    const TexturePtr plain(
        SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, ink.width, ink.height));
    if (!plain || ink.width <= 0 || ink.height <= 0)
    {
        return ink;
    }
    std::vector<SDL_Color> pixels(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height));
    SDL_Texture* const previous = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, plain.get()) != 0)
    {
        return ink;
    }
    {
        const TextureState state(texture);
        TextureState::SetPlain(texture);
        SDL_RenderCopy(m_renderer, texture, nullptr, nullptr);
    }
    // RGBA32 has the byte order of SDL_Color's fields, so the pixels land in the vector as they
    // are. This must happen before the previous target is restored, as it reads the current one.
    const bool read =
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), ink.width * 4) == 0;
    SDL_SetRenderTarget(m_renderer, previous);
    if (!read)
    {
        return ink;
    }
    // Only texels with alpha and colour add anything.
    std::vector<std::pair<std::uint32_t, Texel>> inked;
    const std::size_t limit = std::min<std::size_t>(kMaxInked, pixels.size() / kMinShare);
    // The limit is checked between rows, so a dense texture stops the scan early, at most one
    // row's texels past it.
    for (int y = 0; y < ink.height && inked.size() <= limit; ++y)
    {
        for (int x = 0; x < ink.width; ++x)
        {
            const SDL_Color c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width) + x];
            if (c.a > 0 && (c.r > 0 || c.g > 0 || c.b > 0))
            {
                inked.push_back({Packed(c), {x, y}});
            }
        }
    }
    if (inked.size() > limit)
    {
        return ink;
    }
    // Sorting brings equal colours together, and the stable sort keeps each colour's texels in row
    // order.
    std::stable_sort(inked.begin(), inked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ink.sparse = true;
    ink.texels.reserve(inked.size());
    for (const auto& [packed, texel] : inked)
    {
        // A change of key opens a new group at the current end of the texel list: keys A, A, B
        // give A first 0, count 2 and B first 2, count 1.
        if (ink.colours.empty() || Packed(ink.colours.back().rgba) != packed)
        {
            const SDL_Color c =
                pixels[static_cast<std::size_t>(texel.y) * static_cast<std::size_t>(ink.width) + texel.x];
            ink.colours.push_back({c, ink.texels.size(), 0});
        }
        ink.texels.push_back(texel);
        ++ink.colours.back().count;
    }
    return ink;
}

} // namespace pv

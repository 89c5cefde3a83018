/*
 * Works out the result of SDL's software blits on 32-bit pixels without calling SDL to blit.
 * Blit() cuts the region to the texture, the output and the clip rectangle, sums up the look once
 * in a Way, then hands the surviving rows to Row(). Each pixel takes one of two formulas, the
 * plain blend or the generated one, and both exist in a scalar and an SSE2 form. The two forms
 * must agree bit for bit, because the last pixels of a row take the scalar form after the others
 * went four at a time.
 */
#include "engine/render/SoftwareCopies.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pv
{

namespace
{

/// What SDL's blit of a copy does, from the texture's look (SDL_SetSurfaceColorMod and the rest).
struct Way
{
    bool plainBlend; // alpha blending, no modulation: SDL's MMX blitter
    bool add;        // additive, else alpha blending (SDL's generated blitter)
    Uint32 r, g, b, a;
};

Way WayOf(const SoftwareCopies::Look& look)
{
    // One factor below 255 is enough to leave the plain blend, since its arithmetic rounds
    // differently from the generated one.
    const bool modulated = look.r != 255 || look.g != 255 || look.b != 255 || look.a != 255;
    return {look.blend == SDL_BLENDMODE_BLEND && !modulated,
            look.blend == SDL_BLENDMODE_ADD,
            look.r,
            look.g,
            look.b,
            look.a};
}

/// x / 255, truncated, for 0 <= x <= 65025.
inline Uint32 Div255(Uint32 x)
{
    // Exact at the multiples, where a bare shift by 8 falls short: 255 gives (255 + 1 + 0) >> 8 =
    // 1, and 65025 gives (65025 + 1 + 254) >> 8 = 255.
    return (x + 1 + (x >> 8)) >> 8;
}

// ---- one pixel, as SDL's blitters do it ------------------------------------------------------------------

inline Uint32 PlainBlendPixel(Uint32 s, Uint32 d)
{
    const Uint32 alpha = s >> 24;
    // Alpha 0 and 255 must leave early: dividing by 256 would turn a channel of 255 into 255 * 255
    // >> 8 = 254.
    if (alpha == 0)
    {
        return d;
    }
    if (alpha == 255)
    {
        return s;
    }
    const Uint32 inverse = 255 - alpha;
    Uint32 out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // With alpha 128, source 200 over 100 gives (200 * 128 >> 8) + (100 * 127 >> 8) = 100 + 49
        // = 149. The two parts reach 254 at most, so no channel carries into the next.
        out |= ((((s >> shift) & 255) * alpha >> 8) + (((d >> shift) & 255) * inverse >> 8)) << shift;
    }
    // The source alpha is weighed by 255, not by itself: alpha 128 over 255 gives 127 + 126 = 253.
    return out | (((alpha * 255 >> 8) + ((d >> 24) * inverse >> 8)) << 24);
}

inline Uint32 GeneratedPixel(Uint32 s, Uint32 d, const Way& way, bool outputAlpha)
{
    // Modulation needs no test for 255, as c * 255 / 255 is c again. Its truncation must come
    // before the premultiplication below, or results can differ by one.
    Uint32 sr = Div255(((s >> 16) & 255) * way.r);
    Uint32 sg = Div255(((s >> 8) & 255) * way.g);
    Uint32 sb = Div255((s & 255) * way.b);
    const Uint32 sa = Div255((s >> 24) * way.a);
    sr = Div255(sr * sa);
    sg = Div255(sg * sa);
    sb = Div255(sb * sa);
    Uint32 dr = (d >> 16) & 255;
    Uint32 dg = (d >> 8) & 255;
    Uint32 db = d & 255;
    Uint32 da = d >> 24;
    if (way.add)
    {
        dr = std::min(255u, sr + dr);
        dg = std::min(255u, sg + dg);
        db = std::min(255u, sb + db);
    }
    else
    {
        // No clamp is needed: a premultiplied channel is at most sa and the other term at most 255
        // - sa. In the additive case above, the destination alpha stays as it was.
        dr = sr + Div255((255 - sa) * dr);
        dg = sg + Div255((255 - sa) * dg);
        db = sb + Div255((255 - sa) * db);
        da = sa + Div255((255 - sa) * da);
    }
    return ((outputAlpha ? da : 0) << 24) | (dr << 16) | (dg << 8) | db;
}

#ifdef __SSE2__
// ---- four pixels at once ----------------------------------------------------------------------------------

/// x / 255 in each 16-bit lane (x <= 65025).
inline __m128i Div255(__m128i x)
{
    // The sum peaks at 65280, so it still fits an unsigned 16-bit lane; the shifts must be
    // logical, not arithmetic.
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

/// Each pixel's alpha (lane 3 of its four) in all four of its lanes.
inline __m128i SpreadAlpha(__m128i pixels16)
{
    const __m128i alpha = _mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
}

/// Two pixels (16-bit lanes) of the generated blitter.
inline __m128i GeneratedTwo(__m128i s, __m128i d, __m128i modulate, bool add, __m128i alphaLane)
{
    // The low half of the product is the whole product, since 255 * 255 = 65025 fits in 16 bits.
    s = Div255(_mm_mullo_epi16(s, modulate));
    const __m128i sa = SpreadAlpha(s);
    // The colour takes the alpha in; the alpha lane times itself is not the alpha: it is kept as it is.
    const __m128i premultiplied = Div255(_mm_mullo_epi16(s, sa));
    s = _mm_or_si128(_mm_andnot_si128(alphaLane, premultiplied), _mm_and_si128(alphaLane, s));
    if (add)
    {
        // The signed minimum is fine here because a sum of two channels is at most 510.
        const __m128i sum = _mm_min_epi16(_mm_add_epi16(s, d), _mm_set1_epi16(255));
        return _mm_or_si128(_mm_andnot_si128(alphaLane, sum), _mm_and_si128(alphaLane, d));
    }
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), sa);
    return _mm_add_epi16(s, Div255(_mm_mullo_epi16(inverse, d)));
}

/// Two pixels (16-bit lanes) of the MMX blitter's blend (the cases of alpha 0 and 255 aside).
inline __m128i PlainBlendTwo(__m128i s, __m128i d, __m128i alphaLane)
{
    const __m128i a = SpreadAlpha(s);
    // Colour lanes are weighed by the pixel's alpha and the alpha lane by 255, matching the scalar
    // form.
    const __m128i weight =
        _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, weight), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
}

void RowFour(const Uint32* src, Uint32* dst, int count, const Way& way, bool outputAlpha)
{
    const __m128i zero = _mm_setzero_si128();
    // The lanes run blue, green, red, alpha from the lowest up, so alpha is lane 3 of each pixel;
    // the modulation factors below follow the same order.
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i modulate =
        _mm_set_epi16(static_cast<short>(way.a), static_cast<short>(way.r), static_cast<short>(way.g),
                      static_cast<short>(way.b), static_cast<short>(way.a), static_cast<short>(way.r),
                      static_cast<short>(way.g), static_cast<short>(way.b));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Clears the top byte for an output without alpha. Only the generated formula applies it, as
    // in the scalar code.
    const __m128i keep = outputAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        const __m128i sLow = _mm_unpacklo_epi8(s, zero);
        const __m128i sHigh = _mm_unpackhi_epi8(s, zero);
        const __m128i dLow = _mm_unpacklo_epi8(d, zero);
        const __m128i dHigh = _mm_unpackhi_epi8(d, zero);
        __m128i out;
        if (way.plainBlend)
        {
            out = _mm_packus_epi16(PlainBlendTwo(sLow, dLow, alphaLane),
                                   PlainBlendTwo(sHigh, dHigh, alphaLane));
            // The blend is computed for all four pixels, then the masks put back the untouched
            // destination where alpha is 0 and the source where it is 255.
            const __m128i alpha = _mm_and_si128(s, alphaMask);
            const __m128i transparent = _mm_cmpeq_epi32(alpha, zero);
            const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
            out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(transparent, opaque), out),
                               _mm_or_si128(_mm_and_si128(transparent, d), _mm_and_si128(opaque, s)));
        }
        else
        {
            out = _mm_packus_epi16(GeneratedTwo(sLow, dLow, modulate, way.add, alphaLane),
                                   GeneratedTwo(sHigh, dHigh, modulate, way.add, alphaLane));
            out = _mm_and_si128(out, keep);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), out);
    }
    // The zero to three pixels left over; loading four here would run past the end of the row.
    for (; k < count; ++k)
    {
        dst[k] = way.plainBlend ? PlainBlendPixel(src[k], dst[k])
                                : GeneratedPixel(src[k], dst[k], way, outputAlpha);
    }
}
#endif

void Row(const Uint32* src, Uint32* dst, int count, const Way& way, bool outputAlpha)
{
#ifdef __SSE2__
    RowFour(src, dst, count, way, outputAlpha);
#else
    for (int k = 0; k < count; ++k)
    {
        dst[k] = way.plainBlend ? PlainBlendPixel(src[k], dst[k])
                                : GeneratedPixel(src[k], dst[k], way, outputAlpha);
    }
#endif
}

} // namespace

bool SoftwareCopies::Handles(const SDL_Surface& output, const Look& look)
{
    // Both formats hold red, green and blue at the same bits, which the fixed shifts rely on; they
    // differ only in the top byte.
    const Uint32 format = output.format->format;
    return (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
           (look.blend == SDL_BLENDMODE_BLEND || look.blend == SDL_BLENDMODE_ADD);
}

void SoftwareCopies::Blit(SDL_Surface& output, const TexelView& texels, const SDL_Rect& src,
                          const SDL_Rect& dst, const SDL_Rect* clip, const Look& look)
{
    // SDL_UpperBlit's cuts: the region to the texture, then the destination to the clip rectangle (the
    // output's bounds, narrowed by the renderer's clip).
    int sx = src.x;
    int sy = src.y;
    int w = src.w;
    int h = src.h;
    int dx = dst.x;
    int dy = dst.y;
    // A start left of the texture moves the destination along: sx = -3, w = 10, dx = 5 becomes sx
    // = 0, w = 7, dx = 8. The start is zeroed last because the other two still need it.
    if (sx < 0)
    {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // A region that starts beyond the texture gets a width or height of zero or less here, which
    // the test after all the cuts catches.
    w = std::min(w, texels.w - sx);
    h = std::min(h, texels.h - sy);
    SDL_Rect bounds{0, 0, output.w, output.h};
    if (clip != nullptr && SDL_IntersectRect(&bounds, clip, &bounds) == SDL_FALSE)
    {
        return;
    }
    // Cutting the left or top moves source and destination together, so the texels stay on their
    // pixels; cutting the right or bottom only shortens. With bounds 0 to 640, dx = 630 and w = 20
    // lose 10.
    if (const int cut = bounds.x - dx; cut > 0)
    {
        w -= cut;
        dx += cut;
        sx += cut;
    }
    if (const int cut = dx + w - bounds.x - bounds.w; cut > 0)
    {
        w -= cut;
    }
    if (const int cut = bounds.y - dy; cut > 0)
    {
        h -= cut;
        dy += cut;
        sy += cut;
    }
    if (const int cut = dy + h - bounds.y - bounds.h; cut > 0)
    {
        h -= cut;
    }
    if (w <= 0 || h <= 0)
    {
        return;
    }
    const Way way = WayOf(look);
    const bool outputAlpha = output.format->Amask != 0;
    // Pitches count bytes, so rows are stepped through byte pointers, while sx and dx are added
    // after the cast to whole pixels.
    const auto* from =
        reinterpret_cast<const Uint8*>(texels.pixels) + static_cast<std::ptrdiff_t>(sy) * texels.pitch;
    auto* to = static_cast<Uint8*>(output.pixels) + static_cast<std::ptrdiff_t>(dy) * output.pitch;
    for (int y = 0; y < h; ++y, from += texels.pitch, to += output.pitch)
    {
        Row(reinterpret_cast<const Uint32*>(from) + sx, reinterpret_cast<Uint32*>(to) + dx, w, way,
            outputAlpha);
    }
}

} // namespace pv

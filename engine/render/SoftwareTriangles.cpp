#include "engine/render/SoftwareTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pv
{

namespace
{

using Int = std::int64_t;

/// A corner in SDL's fixed point: pixel (x, y) at (2x, 2y), its centre at (2x + 1, 2y + 1).
struct Fixed
{
    Int x;
    Int y;
};

Fixed ToFixed(SDL_FPoint p)
{
    // SDL casts each coordinate to int (the corners are within reach).
    return {static_cast<Int>(static_cast<int>(p.x)) * 2, static_cast<Int>(static_cast<int>(p.y)) * 2};
}

bool InReach(const SDL_Vertex& v)
{
    return std::abs(v.position.x) <= SoftwareTriangles::kReach &&
           std::abs(v.position.y) <= SoftwareTriangles::kReach;
}

/// (b - a) x (c - a).
Int Cross(const Fixed& a, const Fixed& b, Int cx, Int cy)
{
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

/// SDL's top-left rule for the edge a -> b.
bool TopLeft(const Fixed& a, const Fixed& b, bool clockwise)
{
    if (clockwise)
    {
        return (a.y == b.y && a.x < b.x) || b.y < a.y;
    }
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

/// n / d rounded down and the remainder in [0, d), for d > 0 and |n| < 2^50, given 1 / d: a floating-point
/// quotient, off by one at most, put right exactly. Far cheaper than a 64-bit integer division, and without a
/// branch that depends on the numbers.
struct Division
{
    Int quotient;
    Int remainder;
};

Division DivideDown(Int n, Int d, double inverse)
{
    Int q = static_cast<Int>(static_cast<double>(n) * inverse);
    Int r = n - q * d;
    const Int under = r < 0 ? 1 : 0;
    q -= under;
    r += under * d;
    const Int over = r >= d ? 1 : 0;
    q += over;
    r -= over * d;
    return {q, r};
}

/// A sloping edge's function with its fill-rule bias folded in (a pixel is inside where it is >= 0), down the
/// rows of the bounding box. In a row the inside pixels k (value + k * perPixel >= 0) are the half line from
/// an end (perPixel > 0) or up to it (perPixel < 0), and the end moves from row to row by perRow / perPixel:
/// a quotient and a remainder step it exactly, without a division per row.
class Edge
{
public:
    Edge(Int value, Int perPixel, Int perRow) : m_step(std::abs(perPixel)), m_sign(perPixel > 0 ? -1 : 1)
    {
        // From: the first k inside, -floor(value / step); up to: the last, floor(value / step). The remainder
        // is value mod step either way.
        const double inverse = 1.0 / static_cast<double>(m_step);
        const Division end = DivideDown(value, m_step, inverse);
        m_end = m_sign * end.quotient;
        m_remainder = end.remainder;
        const Division jump = DivideDown(perRow, m_step, inverse);
        m_jump = jump.quotient;
        m_jumpRemainder = jump.remainder;
    }

    /// Narrows [first, last] to the row's inside pixels.
    void Narrow(Int& first, Int& last) const
    {
        if (m_sign < 0)
        {
            first = std::max(first, m_end);
        }
        else
        {
            last = std::min(last, m_end);
        }
    }
    void NextRow()
    {
        m_remainder += m_jumpRemainder;
        const Int carry = m_remainder >= m_step ? 1 : 0;
        m_remainder -= carry * m_step;
        m_end += m_sign * (m_jump + carry);
    }

private:
    Int m_step;
    Int m_sign; // -1: the inside starts at the end; 1: it stops there
    Int m_end = 0;
    Int m_remainder = 0;
    Int m_jump = 0;
    Int m_jumpRemainder = 0;
};

/// A colour channel (w0 c0 + w1 c1 + w2 c2) / area, truncated, at the pixels of a row: a quotient and a
/// remainder that step exactly from pixel to pixel.
class Channel
{
public:
    /// `atRow` is the sum at the first row's first pixel; it changes by `perPixel` and `perRow`.
    Channel(Int atRow, Int perPixel, Int perRow, Int area, double inverseArea)
        : m_row(atRow), m_perPixel(perPixel), m_perRow(perRow), m_area(area), m_inverseArea(inverseArea)
    {
        const Division step = DivideDown(perPixel, area, inverseArea);
        m_stepQuotient = step.quotient;
        m_stepRemainder = step.remainder;
    }

    /// Starts at pixel k of the current row.
    void Start(Int k)
    {
        const Division at = DivideDown(m_row + k * m_perPixel, m_area, m_inverseArea);
        m_quotient = at.quotient;
        m_remainder = at.remainder;
    }
    unsigned Value() const { return static_cast<unsigned>(m_quotient); }
    void Step()
    {
        m_remainder += m_stepRemainder;
        const Int carry = m_remainder >= m_area ? 1 : 0;
        m_quotient += m_stepQuotient + carry;
        m_remainder -= carry * m_area;
    }
    void NextRow() { m_row += m_perRow; }

private:
    Int m_row;
    Int m_perPixel;
    Int m_perRow;
    Int m_area;
    double m_inverseArea;
    Int m_stepQuotient = 0;
    Int m_stepRemainder = 0;
    Int m_quotient = 0;
    Int m_remainder = 0;
};

/// Where the surface keeps its channels.
struct Layout
{
    unsigned rShift;
    unsigned gShift;
    unsigned bShift;
    Uint32 aMask;
    Uint32 keep; // the bits a written pixel keeps: the three channels and the alpha (no padding byte)
};

/// The amounts a white texel modulated by (r, g, b, a) adds, as SDL's blitter works them out.
struct Added
{
    unsigned r;
    unsigned g;
    unsigned b;
};

Added Modulated(unsigned r, unsigned g, unsigned b, unsigned a, bool tinted, bool faded)
{
    unsigned sr = tinted ? r : 255u;
    unsigned sg = tinted ? g : 255u;
    unsigned sb = tinted ? b : 255u;
    const unsigned sa = faded ? a : 255u;
    if (sa < 255u)
    {
        sr = sr * sa / 255u;
        sg = sg * sa / 255u;
        sb = sb * sa / 255u;
    }
    return {sr, sg, sb};
}

/// The amounts of `add` in the surface's byte order (nothing added to the alpha or padding byte).
Uint32 Packed(const Added& add, const Layout& layout)
{
    return (add.r << layout.rShift) | (add.g << layout.gShift) | (add.b << layout.bShift);
}

/// Adds each byte of `add` to the pixel's, clamped at 255 (a padding byte is cleared): per channel
/// min(255, pixel + add), four bytes at once.
inline void AddTo(Uint32& pixel, Uint32 add, const Layout& layout)
{
    const Uint32 low = (pixel & 0x7F7F7F7Fu) + (add & 0x7F7F7F7Fu);
    const Uint32 sum = low ^ ((pixel ^ add) & 0x80808080u);
    const Uint32 carry = ((pixel & add) | ((pixel | add) & ~sum)) & 0x80808080u;
    pixel = (sum | ((carry >> 7) * 0xFFu)) & layout.keep;
}

/// Adds one amount along a span of pixels (four at a time where SSE2 has a clamped byte add).
void AddSpan(Uint32* pixel, Int count, Uint32 add, const Layout& layout)
{
    Int k = 0;
#ifdef __SSE2__
    const __m128i amount = _mm_set1_epi32(static_cast<int>(add));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(layout.keep));
    for (; k + 4 <= count; k += 4)
    {
        auto* const four = reinterpret_cast<__m128i*>(pixel + k);
        _mm_storeu_si128(four, _mm_and_si128(_mm_adds_epu8(_mm_loadu_si128(four), amount), keep));
    }
#endif
    for (; k < count; ++k)
    {
        AddTo(pixel[k], add, layout);
    }
}

void DrawTriangle(SDL_Surface& surface, const Layout& layout, const SDL_Vertex& v0, const SDL_Vertex& v1,
                  const SDL_Vertex& v2)
{
    const Fixed d[3] = {ToFixed(v0.position), ToFixed(v1.position), ToFixed(v2.position)};
    Int area = Cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0)
    {
        return;
    }
    // The corners' bounding box without its right and bottom edges, cut to the surface.
    const Int left = std::max<Int>(0, std::min({d[0].x, d[1].x, d[2].x}) / 2);
    const Int top = std::max<Int>(0, std::min({d[0].y, d[1].y, d[2].y}) / 2);
    const Int right = std::min<Int>(surface.w, std::max({d[0].x, d[1].x, d[2].x}) / 2);
    const Int bottom = std::min<Int>(surface.h, std::max({d[0].y, d[1].y, d[2].y}) / 2);
    if (left >= right || top >= bottom)
    {
        return;
    }
    const bool clockwise = area > 0;
    const Int sign = clockwise ? 1 : -1;
    area = std::abs(area);
    const double inverseArea = 1.0 / static_cast<double>(area);
    const Int cx = left * 2 + 1;
    const Int cy = top * 2 + 1;
    // w0, w1, w2 at the first pixel, per pixel and per row (SDL's d2d1_y, d1d2_x and the rest).
    const Int w[3] = {sign * Cross(d[1], d[2], cx, cy), sign * Cross(d[2], d[0], cx, cy),
                      sign * Cross(d[0], d[1], cx, cy)};
    const Int perPixel[3] = {sign * (d[1].y - d[2].y) * 2, sign * (d[2].y - d[0].y) * 2,
                             sign * (d[0].y - d[1].y) * 2};
    const Int perRow[3] = {sign * (d[2].x - d[1].x) * 2, sign * (d[0].x - d[2].x) * 2,
                           sign * (d[1].x - d[0].x) * 2};
    const bool topLeft[3] = {TopLeft(d[1], d[2], clockwise), TopLeft(d[2], d[0], clockwise),
                             TopLeft(d[0], d[1], clockwise)};
    // A level edge lies on a row boundary of the box (corners sit on whole pixels, rows are sampled at their
    // centres), so every row of the box is on its inside: only the sloping edges bound the rows.
    std::array<Edge, 3> sloping{Edge(0, 1, 0), Edge(0, 1, 0), Edge(0, 1, 0)};
    std::size_t count = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (perPixel[i] != 0)
        {
            sloping[count++] = Edge(w[i] - (topLeft[i] ? 0 : 1), perPixel[i], perRow[i]);
        }
    }
    const std::span<Edge> edges(sloping.data(), count);
    const SDL_Color c[3] = {v0.color, v1.color, v2.color};
    const bool tinted = std::any_of(std::begin(c), std::end(c),
                                    [](SDL_Color k) { return k.r != 255 || k.g != 255 || k.b != 255; });
    const bool faded = std::any_of(std::begin(c), std::end(c), [](SDL_Color k) { return k.a != 255; });
    const bool uniform = std::all_of(
        std::begin(c), std::end(c),
        [&](SDL_Color k) { return k.r == c[0].r && k.g == c[0].g && k.b == c[0].b && k.a == c[0].a; });
    const auto channel = [&](Uint8 SDL_Color::*member)
    {
        const auto sum = [&](const Int(&weights)[3])
        { return weights[0] * (c[0].*member) + weights[1] * (c[1].*member) + weights[2] * (c[2].*member); };
        return Channel(sum(w), sum(perPixel), sum(perRow), area, inverseArea);
    };
    auto* row = static_cast<Uint8*>(surface.pixels) + top * surface.pitch;
    if (uniform)
    {
        // The barycentric weights add up to the area, so one colour at every corner is that colour
        // everywhere.
        const Uint32 flat = Packed(Modulated(c[0].r, c[0].g, c[0].b, c[0].a, tinted, faded), layout);
        for (Int y = top; y < bottom; ++y, row += surface.pitch)
        {
            Int first = 0;
            Int last = right - left - 1;
            for (const Edge& e : edges)
            {
                e.Narrow(first, last);
            }
            AddSpan(reinterpret_cast<Uint32*>(row) + left + first, last - first + 1, flat, layout);
            for (Edge& e : edges)
            {
                e.NextRow();
            }
        }
        return;
    }
    Channel channels[4] = {channel(&SDL_Color::r), channel(&SDL_Color::g), channel(&SDL_Color::b),
                           channel(&SDL_Color::a)};
    for (Int y = top; y < bottom; ++y, row += surface.pitch)
    {
        Int first = 0;
        Int last = right - left - 1;
        for (const Edge& e : edges)
        {
            e.Narrow(first, last);
        }
        Uint32* pixel = reinterpret_cast<Uint32*>(row) + left + first;
        if (first <= last)
        {
            for (Channel& ch : channels)
            {
                ch.Start(first);
            }
            for (Int k = first; k <= last; ++k, ++pixel)
            {
                AddTo(*pixel,
                      Packed(Modulated(channels[0].Value(), channels[1].Value(), channels[2].Value(),
                                       channels[3].Value(), tinted, faded),
                             layout),
                      layout);
                for (Channel& ch : channels)
                {
                    ch.Step();
                }
            }
        }
        for (Edge& e : edges)
        {
            e.NextRow();
        }
        for (Channel& ch : channels)
        {
            ch.NextRow();
        }
    }
}

} // namespace

bool SoftwareTriangles::Reaches(std::span<const SDL_Vertex> vertices)
{
    return std::all_of(vertices.begin(), vertices.end(), InReach);
}

bool SoftwareTriangles::CanDraw(const SDL_Surface& surface)
{
    const SDL_PixelFormat* f = surface.format;
    return f != nullptr && surface.pixels != nullptr && f->BytesPerPixel == 4 && f->Rloss == 0 &&
           f->Gloss == 0 && f->Bloss == 0 && (f->Amask == 0 || f->Aloss == 0);
}

void SoftwareTriangles::DrawAdded(SDL_Surface& surface, std::span<const SDL_Vertex> vertices,
                                  std::span<const int> indices)
{
    const SDL_PixelFormat& f = *surface.format;
    const Uint32 channels = (255u << f.Rshift) | (255u << f.Gshift) | (255u << f.Bshift);
    const Layout layout{f.Rshift, f.Gshift, f.Bshift, f.Amask, channels | f.Amask};
    const auto valid = [&](int i)
    { return i >= 0 && static_cast<std::size_t>(i) < vertices.size() && InReach(vertices[i]); };
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const int i0 = indices[t];
        const int i1 = indices[t + 1];
        const int i2 = indices[t + 2];
        if (valid(i0) && valid(i1) && valid(i2))
        {
            DrawTriangle(surface, layout, vertices[i0], vertices[i1], vertices[i2]);
        }
    }
}

} // namespace pv

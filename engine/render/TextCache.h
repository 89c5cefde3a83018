#pragma once
// Text textures by content. Text is laid out (TextLayout) and rasterised once in white with its alpha
// coverage; colour and alpha are applied when drawing (texture colour and alpha modulation), so fades and
// colour tweens never re-rasterise. An entry is rasterised again only when the text, face, size, wrap width
// or alignment differ. Measuring lays text out without rasterising it. No picture is larger than the
// cache's limits (twice the output, at most 4096 pixels each way), whatever text it is given.
// Lookups do not allocate: the key is compared as a string_view.

#include "engine/render/FontFace.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pv
{

class FontLibrary;

/// What a layout of a text takes, without rasterising it.
struct TextExtent
{
    int width = 0;          ///< pixels
    int height = 0;         ///< pixels
    int lines = 0;          ///< lines laid out
    bool brokeWord = false; ///< a word wider than the wrap width was broken between letters
    bool clipped = false;   ///< part of the text did not fit the cache's limits and is not drawn
};

/// A rasterised text: white glyphs, straight alpha. Valid until the owning cache trims or dies.
struct TextTexture
{
    SDL_Texture* texture = nullptr; ///< never null in a returned entry
    int width = 0;                  ///< pixels
    int height = 0;                 ///< pixels
};

/// Cache of text textures for one SDL renderer. Main thread only.
class TextCache
{
public:
    /// `renderer` and `fonts` must outlive the cache.
    TextCache(SDL_Renderer* renderer, FontLibrary& fonts);

    /// The texture of `text` in `style`, rasterised on first request; null for empty text or a missing font.
    /// The pointer stays valid until Trim removes the entry (an entry used since the last Trim is kept).
    const TextTexture* Get(std::string_view text, const TextStyle& style);

    /// What `text` takes in `style`, laid out as Get would draw it but not rasterised (remembered like the
    /// textures; 0 x 0 for empty text or no font).
    TextExtent Measure(std::string_view text, const TextStyle& style);

    /// The layout of `text` in `style`, as Get draws it; valid until the next call of Layout, Measure or Get.
    const TextLayout& Layout(std::string_view text, const TextStyle& style);

    /// The limits every layout of this cache is held to: twice the output size, between 256 and 4096 pixels.
    TextLimits Limits() const;

    /// Draws a text texture into `dst` (output pixels) with colour and alpha modulation (0..255 each).
    static void Draw(SDL_Renderer* renderer, const TextTexture& text, const SDL_FRect& dst, SDL_Color color);

    /// Drops entries not requested during the last `idleFrames` calls of Trim; call once per frame.
    void Trim(int idleFrames = 300);

    /// Number of cached entries.
    std::size_t Size() const { return m_entries.size(); }

    /// How many times text has been rasterised since creation (for tests and statistics).
    std::uint64_t RasterCount() const { return m_rasterCount; }

    /// Font library the cache draws with.
    FontLibrary& Fonts() const { return m_fonts; }

private:
    struct Key
    {
        std::string text;
        TextStyle style;
    };
    struct KeyView
    {
        std::string_view text;
        TextStyle style;
    };
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const;
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.style}); }
    };
    struct KeyEqual
    {
        using is_transparent = void;
        static bool Same(const KeyView& a, const KeyView& b);
        bool operator()(const KeyView& a, const KeyView& b) const { return Same(a, b); }
        bool operator()(const Key& a, const KeyView& b) const { return Same({a.text, a.style}, b); }
        bool operator()(const KeyView& a, const Key& b) const { return Same(a, {b.text, b.style}); }
        bool operator()(const Key& a, const Key& b) const
        {
            return Same({a.text, a.style}, {b.text, b.style});
        }
    };
    struct Entry
    {
        TexturePtr owner;
        TextTexture view;
        std::uint64_t lastUse = 0;
    };
    struct Measured
    {
        TextExtent extent;
        std::uint64_t lastUse = 0;
    };

    void NoteClipped(std::string_view text);

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> m_entries;
    std::unordered_map<Key, Measured, KeyHash, KeyEqual> m_measured;
    TextLayout m_layout;
    bool m_clipNoted = false;
    std::uint64_t m_frame = 0;
    std::uint64_t m_rasterCount = 0;
};

} // namespace pv

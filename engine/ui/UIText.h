#pragma once

#include "engine/core/Color.h"
#include "engine/render/FontFace.h"
#include "engine/render/TextCache.h"

#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pv
{

struct UIDrawContext;

/// Vertical placement of text inside its rectangle.
enum class UIVerticalAlign : std::uint8_t
{
    Top,
    Middle,
    Bottom
};

/// How interface text looks: face, size in design units, colour, alignment and wrapping.
struct UITextStyle
{
    FontFace face = FontFace::Latin;                         ///< font face
    float fontSize = 24.0f;                                  ///< em height in design units
    Color color = Color::White();                            ///< colour with alpha
    TextAlign align = TextAlign::Center;                     ///< horizontal placement (and line alignment)
    UIVerticalAlign verticalAlign = UIVerticalAlign::Middle; ///< vertical placement
    bool wrap = true;                                        ///< wrap lines at the rectangle's width
    /// Above 0: the size shrinks, down to this, until no word is broken across lines and the wrapped
    /// lines fit the rectangle's height at 1.25 times the size each (at least one line always fits), so a
    /// text too long in one language stays whole words in its box.
    float minFontSize = 0.0f;
    /// Above 0, with a minimum size: the most lines the shrinking aims for (a button caption: 1).
    int maxLines = 0;
    /// A text that does not fit its rectangle (at the minimum size, when it has one) is cut at a letter and
    /// ends with "…", so that it never runs out of its box (names from anywhere).
    bool ellipsis = false;
};

/// Draws and measures interface text through the render system's text cache.
class UIText
{
public:
    /// The face a text is drawn in: the style's face, except that a Latin face gives way to the Korean,
    /// Japanese, Chinese or Thai face when the text holds Hangul, Kana, Han or Thai letters (in that order),
    /// which the Latin face has no glyphs for (nicknames from the server, typed names).
    static FontFace FaceFor(FontFace face, std::string_view text);
    /// Output pixels per design unit of a font size: the smaller of the canvas's two scales, so that a
    /// window stretched taller than the design (a tall phone) does not make text wider than its boxes.
    static float TextScale(const UIDrawContext& context);
    /// The cache style of a text style for this frame's canvas and a rectangle width in pixels.
    static TextStyle CacheStyle(const UIDrawContext& context, const UITextStyle& style, float widthPx,
                                std::string_view text);
    /// Draws text placed in rect (output pixels) by the style's alignment, multiplied by tint. Returns
    /// the rectangle the text covers (zero size for empty text or a missing font).
    static SDL_FRect Draw(const UIDrawContext& context, std::string_view text, const UITextStyle& style,
                          const SDL_FRect& rect, const Color& tint);
    /// The font size a text is drawn at in a rectangle (output pixels): the style's, or for a style with a
    /// minimum size the largest size down to it at which every word fits the width and the wrapped text
    /// the height (the minimum when none does). Measures without rasterising.
    static float FittedFontSize(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                                std::string_view text);
    /// True when text in the style fits the rectangle (output pixels): no line wider than it, no word
    /// broken between letters, and no more lines than its height holds at 1.25 times the size (and than
    /// the style's most lines), one line always.
    static bool Fits(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                     std::string_view text);
    /// Writes to shown what text shows in the style and rectangle: the text itself when it fits or the
    /// style has no ellipsis, else its longest start that fits with "…" after it (found by measuring,
    /// never by rasterising the whole text). Returns true when the text was cut.
    static bool CutToFit(const UIDrawContext& context, const UITextStyle& style, const SDL_FRect& rect,
                         std::string_view text, std::string& shown);
    /// Width in pixels of text drawn on one line in the style.
    static float MeasureWidth(const UIDrawContext& context, std::string_view text, const UITextStyle& style);
    /// The lines that a rectangle of a height holds for a style at its cache size (at least one).
    static int LineRoom(const UITextStyle& style, int sizePx, float heightPx);
};

} // namespace pv

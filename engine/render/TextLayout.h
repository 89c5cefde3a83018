#pragma once
// Lays a UTF-8 text out the way it is drawn: lines broken at spaces (and between the letters of Chinese and
// Japanese) to a width, each line cut into runs of one font, one script and one direction, in the order they
// stand on the screen. Each character is drawn in the style's face or, when the face has no glyph for it, in
// the fallback font the font library finds. Right-to-left text is ordered by the Unicode bidirectional
// algorithm (ICU), so logical text - the order it is read and typed - draws right: Arabic right to left,
// with its numbers and Latin words left to right inside it.
//
// Measuring shapes runs with HarfBuzz (through SDL_ttf) but rasterises nothing; Render draws the laid-out
// runs into one picture. A layout never holds more than kMaxBytes of text nor lines beyond its limits, so a
// text of any length costs no more than a picture of the limits.

#include "engine/render/FontFace.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

/// Horizontal alignment of the lines of a wrapped text inside its picture.
enum class TextAlign : std::uint8_t
{
    Left,
    Center,
    Right
};

/// What to lay out and rasterise.
struct TextStyle
{
    FontFace face = FontFace::Latin;   ///< font face (characters it lacks fall back to other fonts)
    int sizePx = 24;                   ///< em height in output pixels
    int wrapWidthPx = 0;               ///< wrap lines at this width in pixels; 0 keeps one line per '\n'
    TextAlign align = TextAlign::Left; ///< line alignment inside the picture (matters for several lines)
};

/// The most a layout holds: text beyond is left out (TextLayout::IsClipped).
struct TextLimits
{
    int maxWidthPx = 4096;  ///< a line is cut at this width
    int maxHeightPx = 4096; ///< lines below this are left out
};

/// Part of a line drawn with one font, one script and one direction: bytes [begin, end) of the text, in
/// logical order, placed x pixels from the line's left edge.
struct TextRun
{
    std::uint32_t begin = 0;                ///< first byte in the text
    std::uint32_t end = 0;                  ///< byte after the run
    FontSlot slot = 0;                      ///< font it is drawn in
    TextScript script = TextScript::Common; ///< script HarfBuzz shapes it as
    bool rightToLeft = false;               ///< shaped and drawn right to left (an odd level)
    std::uint8_t level = 0;                 ///< its embedding level of the bidirectional algorithm
    int x = 0;                              ///< pixels from the line's left edge
    int width = 0;                          ///< pixels
};

/// One laid-out line.
struct TextLine
{
    std::uint32_t begin = 0;    ///< first byte of the line in the text
    std::uint32_t end = 0;      ///< byte after the line's last character (spaces it ends with excluded)
    std::uint32_t firstRun = 0; ///< index of its leftmost run in Runs()
    std::uint32_t runCount = 0; ///< its runs, left to right
    int width = 0;              ///< pixels
    int y = 0;                  ///< top of the line, pixels from the top of the text
    bool rightToLeft = false;   ///< the line's paragraph reads right to left
};

class TextLayout
{
public:
    /// Text beyond this many bytes is never laid out (cut at a character).
    static constexpr std::size_t kMaxBytes = 4096;

    /// The start of text of at most maxBytes, cut before a character.
    static std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    /// Lays text out in a style (see the file comment). Reuses its buffers: no allocation once warmed up
    /// for texts of that length.
    void Build(FontLibrary& fonts, std::string_view text, const TextStyle& style,
               const TextLimits& limits = {});

    /// Size of the laid-out text in pixels (0 x 0 for empty text or a missing face).
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Pixels from one line's top to the next.
    int LineSkip() const { return m_lineSkip; }
    /// Pixels from a line's top to its baseline.
    int Ascent() const { return m_ascent; }

    const std::vector<TextLine>& Lines() const { return m_lines; }
    /// Runs of all lines, each line's left to right.
    const std::vector<TextRun>& Runs() const { return m_runs; }
    /// The laid-out text (at most kMaxBytes of what was given).
    const std::string& Text() const { return m_text; }
    /// The bytes of a run.
    std::string_view RunText(const TextRun& run) const
    {
        return std::string_view(m_text).substr(run.begin, run.end - run.begin);
    }

    /// True when a word wider than the wrap width had to be broken between two letters.
    bool BrokeWord() const { return m_brokeWord; }
    /// True when part of the text is left out: beyond kMaxBytes, a line cut at the width limit or lines
    /// below the height limit.
    bool IsClipped() const { return m_clipped; }
    /// True when some character is drawn as a missing glyph (no installed font has it).
    bool HasMissingGlyph() const { return m_missingGlyph; }

    /// Draws the runs into a new picture of Width() x Height(): white glyphs, straight alpha. Null for
    /// an empty layout.
    SurfacePtr Render(FontLibrary& fonts) const;

private:
    struct Bidi;
    struct Piece; // a range of characters of one font, script and level

    void Clear();
    void Decode(std::string_view text);
    void AssignFonts(FontLibrary& fonts, FontFace face);
    void AssignScripts();
    void AssignLevels(std::size_t first, std::size_t last);
    void BreakParagraph(FontLibrary& fonts, std::size_t first, std::size_t last, const TextLimits& limits);
    void EmitLine(FontLibrary& fonts, std::size_t first, std::size_t last, const TextLimits& limits);
    std::size_t FitCharacters(FontLibrary& fonts, std::size_t first, std::size_t last, int widthPx);
    void FinishMetrics(FontLibrary& fonts);
    bool IsBreakBefore(std::size_t i) const;
    bool IsClusterStart(std::size_t i) const;
    int RangeWidth(FontLibrary& fonts, std::size_t first, std::size_t last);
    int MeasureBytes(FontLibrary& fonts, FontSlot slot, TextScript script, bool rtl, std::uint32_t begin,
                     std::uint32_t end);
    bool LinesFull(const TextLimits& limits) const;

    TextStyle m_style;
    std::string m_text;
    std::vector<char32_t> m_chars;
    std::vector<std::uint32_t> m_offsets; // byte offset of each character, and the text's length after them
    std::vector<FontSlot> m_slots;
    std::vector<TextScript> m_scripts;
    std::vector<std::uint8_t> m_levels;
    std::vector<std::uint8_t> m_paragraphRtl;
    std::vector<TextRun> m_runs;
    std::vector<TextLine> m_lines;
    std::vector<std::uint8_t> m_runLevels; // scratch: levels of the runs of the line being emitted
    std::string m_scratch;                 // zero-terminated copy handed to SDL_ttf
    std::unique_ptr<Bidi> m_bidi;
    int m_width = 0;
    int m_height = 0;
    int m_lineSkip = 0;
    int m_ascent = 0;
    bool m_brokeWord = false;
    bool m_clipped = false;
    bool m_missingGlyph = false;
    int m_overflow = 0;      // pixels the tallest run reaches past its font's height
    bool m_japanese = false; // the text holds kana: it breaks between phrases
};

} // namespace pv

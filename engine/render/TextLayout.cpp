#include "engine/render/TextLayout.h"

#include "engine/core/Log.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>

namespace pv
{

namespace
{

bool IsSpace(char32_t c)
{
    return c == U' ' || c == 0x3000; // the ideographic space breaks like a space
}

/// Chinese and Japanese letters and signs: a line may break before and after each of them.
bool IsIdeographic(char32_t c)
{
    const TextScript script = ScriptOf(c);
    return script == TextScript::Han || script == TextScript::Kana || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsHiragana(char32_t c)
{
    return c >= 0x3041 && c <= 0x309F;
}

bool IsCjkPunctuation(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20);
}

bool IsKatakana(char32_t c)
{
    return (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

/// Kinds of Japanese characters between which a phrase may end: kanji, katakana, hiragana, the rest.
int KanaClass(char32_t c)
{
    if (IsHiragana(c))
        return 2;
    if (IsKatakana(c))
        return 1;
    return ScriptOf(c) == TextScript::Han ? 0 : 3;
}

/// Closing marks, small kana and the like that never start a line.
bool NoBreakBefore(char32_t c)
{
    static constexpr std::u32string_view kClosing =
        U"、。，．・：；？！ー）」』】〕〉》〗〙〟’”｝］｠～〜゛゜ゝゞヽヾ々"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ…‥!?),.:;]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}

/// Opening marks that never end a line.
bool NoBreakAfter(char32_t c)
{
    static constexpr std::u32string_view kOpening = U"（「『【〔〈《〖〘〝‘“｛［｟([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

/// The first row of a picture with ink in a column (-1 when none).
int FirstInkRow(const SDL_Surface& picture, int column)
{
    if (column < 0 || column >= picture.w)
        return -1;
    for (int y = 0; y < picture.h; ++y)
    {
        const auto* row = static_cast<const std::uint8_t*>(picture.pixels) + y * picture.pitch;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + column * 4, sizeof pixel);
        if ((pixel >> 24) > 96)
            return y;
    }
    return -1;
}

TTF_Direction DirectionOf(bool rtl)
{
    return rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR;
}

void PrepareFont(TTF_Font* font, TextScript script, bool rtl)
{
    TTF_SetFontScriptName(font, ScriptTag(script));
    TTF_SetFontDirection(font, DirectionOf(rtl));
}

/// How far SDL_ttf moved the baseline down in the picture of a run whose glyphs rise past the font's
/// ascent (it grows the picture by as much and does not say so). Found by drawing the run once more after
/// an "x", whose top above the baseline is known: where that x lands gives the baseline.
int TopOverflow(TTF_Font* font, const std::string& text, const SDL_Surface& glyphs, bool rtl)
{
    const int extra = glyphs.h - TTF_FontHeight(font);
    if (extra <= 0)
        return 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
    if (!TTF_GlyphIsProvided32(font, 'x') ||
        TTF_GlyphMetrics32(font, 'x', &minX, &maxX, &minY, &maxY, &advance) != 0)
        return extra / 2;
    const std::string probe = "x" + text;
    const SurfacePtr picture(TTF_RenderUTF8_Blended(font, probe.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!picture)
        return extra / 2;
    // The x comes first: at the left of a left-to-right run, at the right of a right-to-left one.
    const int middle = (minX + maxX) / 2;
    const int column = rtl ? picture->w - advance + middle : middle;
    const int top = FirstInkRow(*picture, column);
    if (top < 0)
        return extra / 2;
    return std::clamp(top - TTF_FontAscent(font) + maxY, 0, extra);
}

} // namespace

/// ICU's bidirectional algorithm over one paragraph at a time, with its UTF-16 buffer.
struct TextLayout::Bidi
{
    UBiDi* bidi = ubidi_open();
    std::vector<UChar> units;
    std::vector<std::uint32_t> unitOf; // first UTF-16 unit of each character of the paragraph

    Bidi() = default;
    Bidi(const Bidi&) = delete;
    Bidi& operator=(const Bidi&) = delete;
    ~Bidi() { ubidi_close(bidi); }
};

TextLayout::TextLayout() : m_bidi(std::make_unique<Bidi>()) {}

TextLayout::~TextLayout() = default;

void TextLayout::Clear()
{
    m_text.clear();
    m_chars.clear();
    m_offsets.clear();
    m_slots.clear();
    m_scripts.clear();
    m_levels.clear();
    m_paragraphRtl.clear();
    m_runs.clear();
    m_lines.clear();
    m_width = 0;
    m_height = 0;
    m_lineSkip = 0;
    m_ascent = 0;
    m_brokeWord = false;
    m_clipped = false;
    m_missingGlyph = false;
    m_overflow = 0;
}

void TextLayout::Build(FontLibrary& fonts, std::string_view text, const TextStyle& style,
                       const TextLimits& limits)
{
    Clear();
    m_style = style;
    TTF_Font* primary = fonts.Get(style.face, style.sizePx);
    if (text.empty() || primary == nullptr)
        return;
    Decode(text);
    m_japanese = std::any_of(m_chars.begin(), m_chars.end(),
                             [](char32_t c) { return IsHiragana(c) || IsKatakana(c); });
    AssignFonts(fonts, style.face);
    AssignScripts();
    m_lineSkip = std::max(1, TTF_FontLineSkip(primary));
    std::size_t first = 0;
    while (first <= m_chars.size() && !LinesFull(limits))
    {
        std::size_t last = first;
        while (last < m_chars.size() && m_chars[last] != U'\n')
            ++last;
        AssignLevels(first, last);
        BreakParagraph(fonts, first, last, limits);
        first = last + 1;
    }
    if (first <= m_chars.size())
        m_clipped = true; // lines below the height limit were left out
    FinishMetrics(fonts);
}

bool TextLayout::LinesFull(const TextLimits& limits) const
{
    return !m_lines.empty() && static_cast<long long>(m_lines.size() + 1) * m_lineSkip > limits.maxHeightPx;
}

std::string_view TextLayout::CutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

void TextLayout::Decode(std::string_view text)
{
    if (text.size() > kMaxBytes)
    {
        text = CutAtCharacter(text, kMaxBytes);
        m_clipped = true;
    }
    m_text.assign(text);
    for (std::size_t pos = 0; pos < m_text.size();)
    {
        m_offsets.push_back(static_cast<std::uint32_t>(pos));
        m_chars.push_back(DecodeUtf8(m_text, pos));
    }
    m_offsets.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void TextLayout::AssignFonts(FontLibrary& fonts, FontFace face)
{
    const FontSlot own = FontLibrary::SlotOf(face);
    for (std::size_t i = 0; i < m_chars.size(); ++i)
    {
        const char32_t c = m_chars[i];
        FontSlot slot = own;
        if (c == U'\n')
            slot = own;
        else if (i > 0 && IsMark(c) && fonts.Provides(m_slots[i - 1], c))
            slot = m_slots[i - 1]; // a mark stays in the font of its letter, so that they are shaped together
        else
            slot = fonts.SlotFor(face, c);
        if (c >= 0x80 && !IsSpace(c) && c != 0xFEFF && !fonts.Provides(slot, c))
            m_missingGlyph = true;
        m_slots.push_back(slot);
    }
}

void TextLayout::AssignScripts()
{
    // Digits, spaces and punctuation take the script of the letters before them (or, at the start, after).
    m_scripts.resize(m_chars.size(), TextScript::Common);
    TextScript current = DetectScript(m_text);
    for (std::size_t i = 0; i < m_chars.size(); ++i)
    {
        const TextScript script = ScriptOf(m_chars[i]);
        if (script != TextScript::Common && !IsMark(m_chars[i]))
            current = script;
        m_scripts[i] = current;
    }
}

void TextLayout::AssignLevels(std::size_t first, std::size_t last)
{
    m_levels.resize(m_chars.size(), 0);
    Bidi& bidi = *m_bidi;
    bidi.units.clear();
    bidi.unitOf.clear();
    bool anyRtl = false;
    for (std::size_t i = first; i < last; ++i)
    {
        bidi.unitOf.push_back(static_cast<std::uint32_t>(bidi.units.size()));
        const auto c = static_cast<UChar32>(m_chars[i]);
        if (U_IS_BMP(c))
            bidi.units.push_back(static_cast<UChar>(c));
        else
        {
            bidi.units.push_back(U16_LEAD(c));
            bidi.units.push_back(U16_TRAIL(c));
        }
        const UCharDirection direction = u_charDirection(c);
        anyRtl = anyRtl || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
    }
    UBiDiLevel paragraph = 0;
    if (anyRtl)
    {
        UErrorCode error = U_ZERO_ERROR;
        ubidi_setPara(bidi.bidi, bidi.units.data(), static_cast<std::int32_t>(bidi.units.size()),
                      UBIDI_DEFAULT_LTR, nullptr, &error);
        const UBiDiLevel* levels = U_SUCCESS(error) ? ubidi_getLevels(bidi.bidi, &error) : nullptr;
        if (U_SUCCESS(error) && levels != nullptr)
        {
            paragraph = ubidi_getParaLevel(bidi.bidi);
            for (std::size_t i = first; i < last; ++i)
                m_levels[i] = levels[bidi.unitOf[i - first]];
        }
        else
        {
            Log::Warning(std::string("text: bidirectional layout failed: ") + u_errorName(error));
            std::fill(m_levels.begin() + static_cast<std::ptrdiff_t>(first),
                      m_levels.begin() + static_cast<std::ptrdiff_t>(last), 0);
        }
    }
    else
    {
        std::fill(m_levels.begin() + static_cast<std::ptrdiff_t>(first),
                  m_levels.begin() + static_cast<std::ptrdiff_t>(last), 0);
    }
    m_paragraphRtl.push_back(static_cast<std::uint8_t>(paragraph & 1));
}

bool TextLayout::IsClusterStart(std::size_t i) const
{
    return i >= m_chars.size() || !IsMark(m_chars[i]);
}

bool TextLayout::IsBreakBefore(std::size_t i) const
{
    const char32_t before = m_chars[i - 1];
    const char32_t here = m_chars[i];
    if (IsSpace(here) || IsMark(here))
        return false;
    if (IsSpace(before))
        return true;
    if (!(IsIdeographic(before) || IsIdeographic(here)) || NoBreakBefore(here) || NoBreakAfter(before))
        return false;
    if (!m_japanese || IsCjkPunctuation(before))
        return true; // Chinese breaks between any two characters
    // Japanese breaks between phrases: a word of kanji or of katakana stays whole, and the kana endings and
    // particles after a word stay with it.
    return KanaClass(before) != KanaClass(here) && !IsHiragana(here);
}

int TextLayout::MeasureBytes(FontLibrary& fonts, FontSlot slot, TextScript script, bool rtl,
                             std::uint32_t begin, std::uint32_t end)
{
    TTF_Font* font = fonts.GetSlot(slot, m_style.sizePx);
    if (font == nullptr || end <= begin)
        return 0;
    PrepareFont(font, script, rtl);
    m_scratch.assign(m_text, begin, end - begin);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, m_scratch.c_str(), &w, &h) != 0)
        return 0;
    // Marks above tall letters and below deep ones can reach past the font's ascent and descent.
    m_overflow = std::max(m_overflow, h - TTF_FontHeight(font));
    return w;
}

int TextLayout::RangeWidth(FontLibrary& fonts, std::size_t first, std::size_t last)
{
    int width = 0;
    for (std::size_t i = first; i < last;)
    {
        std::size_t j = i + 1;
        while (j < last && m_slots[j] == m_slots[i] && m_scripts[j] == m_scripts[i] &&
               (m_levels[j] & 1) == (m_levels[i] & 1))
            ++j;
        width +=
            MeasureBytes(fonts, m_slots[i], m_scripts[i], (m_levels[i] & 1) != 0, m_offsets[i], m_offsets[j]);
        i = j;
    }
    return width;
}

std::size_t TextLayout::FitCharacters(FontLibrary& fonts, std::size_t first, std::size_t last, int widthPx)
{
    // The most whole characters from first that fit the width; always at least one.
    std::size_t least = first + 1;
    while (least < last && !IsClusterStart(least))
        ++least;
    std::size_t lo = least;
    std::size_t hi = last;
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (RangeWidth(fonts, first, mid) <= widthPx)
            lo = mid;
        else
            hi = mid - 1;
    }
    while (lo > least && !IsClusterStart(lo))
        --lo;
    return lo;
}

void TextLayout::BreakParagraph(FontLibrary& fonts, std::size_t first, std::size_t last,
                                const TextLimits& limits)
{
    const int wrap = m_style.wrapWidthPx;
    if (wrap <= 0 || first == last)
    {
        EmitLine(fonts, first, last, limits);
        return;
    }
    std::size_t lineStart = first;
    std::size_t contentEnd = first; // end of the line's last word (its spaces after it excluded)
    int lineWidth = 0;              // of the line up to contentEnd
    int pendingSpace = 0;           // width of the spaces after contentEnd
    std::size_t segment = first;
    while (segment < last && !LinesFull(limits))
    {
        std::size_t next = segment + 1;
        while (next < last && !IsBreakBefore(next))
            ++next;
        std::size_t content = next;
        while (content > segment && IsSpace(m_chars[content - 1]))
            --content;
        int width = RangeWidth(fonts, segment, content);
        if (contentEnd > lineStart && lineWidth + pendingSpace + width > wrap)
        {
            EmitLine(fonts, lineStart, contentEnd, limits);
            lineStart = segment;
            contentEnd = segment;
            lineWidth = 0;
            pendingSpace = 0;
        }
        std::size_t start = segment;
        while (width > wrap && contentEnd == lineStart && content - start > 1 && !LinesFull(limits))
        {
            // A word wider than the line on its own: break it between two letters.
            const std::size_t cut = FitCharacters(fonts, start, content, wrap);
            if (cut >= content)
                break;
            m_brokeWord = true;
            EmitLine(fonts, start, cut, limits);
            start = cut;
            lineStart = cut;
            contentEnd = cut;
            width = RangeWidth(fonts, start, content);
        }
        lineWidth += pendingSpace + width;
        pendingSpace = RangeWidth(fonts, content, next);
        contentEnd = content;
        segment = next;
    }
    if (segment < last)
        m_clipped = true;
    if (!LinesFull(limits))
        EmitLine(fonts, lineStart, contentEnd, limits);
}

void TextLayout::EmitLine(FontLibrary& fonts, std::size_t first, std::size_t last, const TextLimits& limits)
{
    while (last > first && IsSpace(m_chars[last - 1]) && m_style.wrapWidthPx > 0)
        --last;
    TextLine line;
    line.begin = m_offsets[first];
    line.end = m_offsets[last];
    line.firstRun = static_cast<std::uint32_t>(m_runs.size());
    line.rightToLeft = !m_paragraphRtl.empty() && m_paragraphRtl.back() != 0;
    // Runs in logical order, then reordered by level (the bidirectional algorithm's rule L2).
    m_runLevels.clear();
    for (std::size_t i = first; i < last;)
    {
        std::size_t j = i + 1;
        while (j < last && m_slots[j] == m_slots[i] && m_scripts[j] == m_scripts[i] &&
               m_levels[j] == m_levels[i])
            ++j;
        m_runs.push_back({.begin = m_offsets[i],
                          .end = m_offsets[j],
                          .slot = m_slots[i],
                          .script = m_scripts[i],
                          .rightToLeft = (m_levels[i] & 1) != 0,
                          .level = m_levels[i]});
        m_runLevels.push_back(m_levels[i]);
        i = j;
    }
    const auto runs = m_runs.begin() + line.firstRun;
    const std::size_t count = m_runs.size() - line.firstRun;
    if (count > 1)
    {
        const std::uint8_t highest = *std::max_element(m_runLevels.begin(), m_runLevels.end());
        std::uint8_t lowestOdd = 255;
        for (const std::uint8_t level : m_runLevels)
            if (level & 1)
                lowestOdd = std::min(lowestOdd, level);
        for (int level = highest; level >= lowestOdd && level > 0; --level)
        {
            for (std::size_t i = 0; i < count;)
            {
                if (m_runLevels[i] < level)
                {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < count && m_runLevels[j] >= level)
                    ++j;
                std::reverse(runs + static_cast<std::ptrdiff_t>(i), runs + static_cast<std::ptrdiff_t>(j));
                std::reverse(m_runLevels.begin() + static_cast<std::ptrdiff_t>(i),
                             m_runLevels.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
        }
    }
    int x = 0;
    std::size_t kept = 0;
    for (; kept < count; ++kept)
    {
        TextRun& run = runs[static_cast<std::ptrdiff_t>(kept)];
        run.x = x;
        run.width = MeasureBytes(fonts, run.slot, run.script, run.rightToLeft, run.begin, run.end);
        if (x + run.width > limits.maxWidthPx)
        {
            // Too wide for any picture: keep what fits of this run and leave the rest out.
            TTF_Font* font = fonts.GetSlot(run.slot, m_style.sizePx);
            m_scratch.assign(m_text, run.begin, run.end - run.begin);
            int extent = 0;
            int fitting = 0;
            PrepareFont(font, run.script, run.rightToLeft);
            TTF_MeasureUTF8(font, m_scratch.c_str(), limits.maxWidthPx - x, &extent, &fitting);
            std::uint32_t end = run.begin;
            for (int n = 0; n < fitting && end < run.end; ++n)
            {
                std::size_t pos = end;
                DecodeUtf8(m_text, pos);
                end = static_cast<std::uint32_t>(pos);
            }
            run.end = end;
            run.width = MeasureBytes(fonts, run.slot, run.script, run.rightToLeft, run.begin, run.end);
            m_clipped = true;
            x += run.width;
            ++kept;
            break;
        }
        x += run.width;
    }
    m_runs.resize(line.firstRun + kept);
    line.runCount = static_cast<std::uint32_t>(kept);
    line.width = x;
    m_lines.push_back(line);
}

void TextLayout::FinishMetrics(FontLibrary& fonts)
{
    TTF_Font* primary = fonts.Get(m_style.face, m_style.sizePx);
    int ascent = TTF_FontAscent(primary);
    int descent = -TTF_FontDescent(primary);
    for (const TextRun& run : m_runs)
    {
        if (TTF_Font* font = fonts.GetSlot(run.slot, m_style.sizePx))
        {
            ascent = std::max(ascent, TTF_FontAscent(font));
            descent = std::max(descent, -TTF_FontDescent(font));
        }
    }
    m_ascent = ascent;
    const int lineHeight = std::max(TTF_FontHeight(primary), ascent + descent);
    m_lineSkip = std::max(TTF_FontLineSkip(primary), lineHeight);
    // Room for glyphs past the ascent or the descent, as much above as below, so that the lines keep
    // their place when the picture is centred.
    const int pad = m_overflow;
    m_width = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        m_lines[i].y = pad + static_cast<int>(i) * m_lineSkip;
        m_width = std::max(m_width, m_lines[i].width);
    }
    m_height = m_lines.empty() ? 0 : static_cast<int>(m_lines.size() - 1) * m_lineSkip + lineHeight + 2 * pad;
}

SurfacePtr TextLayout::Render(FontLibrary& fonts) const
{
    if (m_width <= 0 || m_height <= 0)
        return nullptr;
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture)
        return nullptr;
    // White with no coverage, so that blending white glyphs over it keeps every pixel white.
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    std::string text;
    for (const TextLine& line : m_lines)
    {
        const int free = m_width - line.width;
        const int left = m_style.align == TextAlign::Center  ? free / 2
                         : m_style.align == TextAlign::Right ? free
                                                             : 0;
        for (std::uint32_t r = line.firstRun; r < line.firstRun + line.runCount; ++r)
        {
            const TextRun& run = m_runs[r];
            TTF_Font* font = fonts.GetSlot(run.slot, m_style.sizePx);
            if (font == nullptr || run.end <= run.begin)
                continue;
            PrepareFont(font, run.script, run.rightToLeft);
            text.assign(m_text, run.begin, run.end - run.begin);
            const SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, text.c_str(), white));
            if (!glyphs)
            {
                Log::Warning(std::string("text: cannot render a run: ") + TTF_GetError());
                continue;
            }
            SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
            const int above = TopOverflow(font, text, *glyphs, run.rightToLeft);
            SDL_Rect dst{left + run.x, line.y + m_ascent - TTF_FontAscent(font) - above, glyphs->w,
                         glyphs->h};
            SDL_BlitSurface(glyphs.get(), nullptr, picture.get(), &dst);
        }
    }
    return picture;
}

} // namespace pv

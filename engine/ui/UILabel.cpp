/*
 * Draws a text element whose size, cut and line width are worked out by measuring only when
 * something they depend on has changed. Setters change only the style or the text, and a changed
 * text also raises a version number. DrawElement asks for the style and then the text; both go
 * through Refit, which keeps its results in m_fit, so the second request finds the fit done.
 * Labels with neither a minimum size nor an ellipsis skip the fit and are drawn as they are.
 */
#include "engine/ui/UILabel.h"

#include "engine/render/RenderSystem.h"

#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIElement.h"

namespace pv
{

namespace
{
// Compares the style fields that make Refit measure again. Colour and vertical alignment are left
// out, so changing those keeps the stored fit.
bool SameLook(const UITextStyle& a, const UITextStyle& b)
{
    return a.face == b.face && a.fontSize == b.fontSize && a.minFontSize == b.minFontSize &&
           a.maxLines == b.maxLines && a.wrap == b.wrap && a.ellipsis == b.ellipsis && a.align == b.align;
}
} // namespace

void UILabel::SetText(std::string_view text)
{
    // Setting the same text again leaves the version alone, so a caller may do it each frame
    // without causing a refit.
    if (text != m_text)
    {
        m_text.assign(text);
        ++m_textVersion;
    }
}

void UILabel::SetAlignment(TextAlign align, UIVerticalAlign vertical)
{
    m_style.align = align;
    m_style.verticalAlign = vertical;
}

void UILabel::Refit(const UIDrawContext& context, const SDL_FRect& rect)
{
    // Only the rectangle's size counts, not its position, so a moving label is not measured again.
    // The version in a new Fit is the largest 64-bit value while m_textVersion starts at 0, so the
    // first call measures.
    const bool same = m_fit.textVersion == m_textVersion && m_fit.width == rect.w && m_fit.height == rect.h &&
                      m_fit.scale == UIText::TextScale(context) && SameLook(m_fit.style, m_style);
    if (same)
    {
        return;
    }
    m_fit.textVersion = m_textVersion;
    m_fit.width = rect.w;
    m_fit.height = rect.h;
    m_fit.scale = UIText::TextScale(context);
    m_fit.style = m_style;
    m_fit.fitted = UIText::FittedFontSize(context, m_style, rect, m_text);
    // The cut and the line width must be measured at the fitted size, not at the size set in the
    // style, so the size goes into a copy first.
    UITextStyle fitted = m_style;
    fitted.fontSize = m_fit.fitted;
    m_fit.cut = UIText::CutToFit(context, fitted, rect, m_text, m_fit.shown);
    if (!m_fit.cut)
    {
        m_fit.shown.clear();
        m_fit.shown.shrink_to_fit();
    }
    m_fit.wrapWidth = m_fit.cut ? rect.w : BalancedWidth(context, fitted, rect.w, m_text);
}

float UILabel::BalancedWidth(const UIDrawContext& context, const UITextStyle& style, float width,
                             std::string_view text) const
{
    // Other alignments and unwrapped text keep the full width; below 2 pixels there is nothing to
    // narrow.
    if (!style.wrap || style.align != TextAlign::Center || width < 2.0f)
    {
        return width;
    }
    TextCache& cache = context.render.GetTextCache();
    TextStyle wrapped = UIText::CacheStyle(context, style, width, text);
    const TextLayout& full = cache.Layout(text, wrapped);
    // The line count and the broken-word flag of the full width are the limits each narrower trial
    // has to keep.
    const std::size_t lines = full.Lines().size();
    const bool broke = full.BrokeWord();
    if (lines < 2 || full.IsClipped())
    {
        return width;
    }
    // The narrowest whole-pixel width at which the text takes no more lines and breaks no more words.
    int hi = wrapped.wrapWidthPx;
    // The search halves the range between lo, taken as too narrow, and hi, which is known to fit.
    // For 3 lines in 300 pixels it starts with lo 100 and hi 300 and tries 200; if that fits, hi
    // becomes 200 and 150 is next.
    int lo = hi / static_cast<int>(lines);
    while (hi - lo > 1)
    {
        const int mid = lo + (hi - lo) / 2;
        wrapped.wrapWidthPx = mid;
        const TextLayout& trial = cache.Layout(text, wrapped);
        if (trial.Lines().size() <= lines && (broke || !trial.BrokeWord()))
            hi = mid;
        else
            lo = mid;
    }
    return static_cast<float>(hi);
}

UITextStyle UILabel::DrawnStyle(const UIDrawContext& context, const SDL_FRect& rect)
{
    if (m_style.minFontSize <= 0.0f && !m_style.ellipsis)
    {
        return m_style;
    }
    Refit(context, rect);
    UITextStyle style = m_style;
    style.fontSize = m_fit.fitted;
    return style;
}

const std::string& UILabel::DrawnText(const UIDrawContext& context, const SDL_FRect& rect)
{
    if (m_style.minFontSize <= 0.0f && !m_style.ellipsis)
    {
        return m_text;
    }
    Refit(context, rect);
    return m_fit.cut ? m_fit.shown : m_text;
}

void UILabel::DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
{
    const UITextStyle style = DrawnStyle(context, rect);
    const std::string& text = DrawnText(context, rect);
    SDL_FRect lines = rect;
    // The style is tested again because m_fit may still hold the width of an earlier fit, made
    // before the minimum size and ellipsis were switched off. With a box 300 wide and a wrap width
    // of 200, the lines move 50 to the right and get a width of 200.
    if (m_fit.wrapWidth > 0.0f && m_fit.wrapWidth < rect.w &&
        (m_style.minFontSize > 0.0f || m_style.ellipsis))
    {
        // Balanced lines: a narrower rectangle about the same centre.
        lines.x += (rect.w - m_fit.wrapWidth) * 0.5f;
        lines.w = m_fit.wrapWidth;
    }
    UIText::Draw(context, text, style, lines, GetTint());
}

} // namespace pv

/*
 * Draws a label's text in its style, at a shrunken font size when a minimum size is set. The last
 * fitted size is kept together with the inputs it was worked out for, and fitting runs again only
 * when one of those differs.
 */
#include "engine/ui/UILabel.h"

namespace pv
{

void UILabel::SetAlignment(TextAlign align, UIVerticalAlign vertical)
{
    m_style.align = align;
    m_style.verticalAlign = vertical;
}

UITextStyle UILabel::DrawnStyle(const UIDrawContext& context, const SDL_FRect& rect)
{
    if (m_style.minFontSize <= 0.0f)
    {
        return m_style;
    }
    // The stored width starts at -1, which no real rectangle matches, so the first call works out
    // a fit.
    const bool same = m_fit.text == m_text && m_fit.width == rect.w && m_fit.height == rect.h &&
                      m_fit.fontSize == m_style.fontSize && m_fit.minFontSize == m_style.minFontSize &&
                      m_fit.maxLines == m_style.maxLines && m_fit.face == m_style.face;
    if (!same)
    {
        m_fit.text = m_text;
        m_fit.width = rect.w;
        m_fit.height = rect.h;
        m_fit.fontSize = m_style.fontSize;
        m_fit.minFontSize = m_style.minFontSize;
        m_fit.maxLines = m_style.maxLines;
        m_fit.face = m_style.face;
        m_fit.fitted = UIText::FittedFontSize(context, m_style, rect, m_text);
    }
    // Changes a copy, so m_style keeps the requested size and a later fit starts from it, not from
    // the shrunken one.
    UITextStyle style = m_style;
    style.fontSize = m_fit.fitted;
    return style;
}

void UILabel::DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
{
    UIText::Draw(context, m_text, DrawnStyle(context, rect), rect, GetTint());
}

} // namespace pv

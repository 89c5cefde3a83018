#include "engine/ui/UILabel.h"

#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIElement.h"

namespace pv
{

namespace
{
bool SameLook(const UITextStyle& a, const UITextStyle& b)
{
    return a.face == b.face && a.fontSize == b.fontSize && a.minFontSize == b.minFontSize &&
           a.maxLines == b.maxLines && a.wrap == b.wrap && a.ellipsis == b.ellipsis && a.align == b.align;
}
} // namespace

void UILabel::SetText(std::string_view text)
{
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
    const bool same = m_fit.textVersion == m_textVersion && m_fit.width == rect.w && m_fit.height == rect.h &&
                      m_fit.scale == context.canvas.ScaleY() && SameLook(m_fit.style, m_style);
    if (same)
    {
        return;
    }
    m_fit.textVersion = m_textVersion;
    m_fit.width = rect.w;
    m_fit.height = rect.h;
    m_fit.scale = context.canvas.ScaleY();
    m_fit.style = m_style;
    m_fit.fitted = UIText::FittedFontSize(context, m_style, rect, m_text);
    UITextStyle fitted = m_style;
    fitted.fontSize = m_fit.fitted;
    m_fit.cut = UIText::CutToFit(context, fitted, rect, m_text, m_fit.shown);
    if (!m_fit.cut)
    {
        m_fit.shown.clear();
        m_fit.shown.shrink_to_fit();
    }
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
    UIText::Draw(context, DrawnText(context, rect), style, rect, GetTint());
}

} // namespace pv

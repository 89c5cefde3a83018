#include "engine/ui/UILabel.h"

namespace pv
{

void UILabel::SetAlignment(TextAlign align, UIVerticalAlign vertical)
{
    m_style.align = align;
    m_style.verticalAlign = vertical;
}

void UILabel::DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
{
    UIText::Draw(context, m_text, m_style, rect, GetTint());
}

} // namespace pv

#pragma once

#include "engine/core/ColorTarget.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIText.h"

#include <string>
#include <string_view>

namespace pv
{

/// An interface text: UTF-8 text in a face, size, colour and alignment, wrapped at the element's width
/// unless wrapping is off. Does not take touches by default.
class UILabel : public UIElement, public ColorTarget
{
public:
    UILabel() : UIElement(false) {}

    /// The text (UTF-8).
    void SetText(std::string_view text) { m_text.assign(text); }
    const std::string& GetText() const { return m_text; }

    /// The whole style at once.
    void SetStyle(const UITextStyle& style) { m_style = style; }
    const UITextStyle& GetStyle() const { return m_style; }
    /// Font face.
    void SetFont(FontFace face) { m_style.face = face; }
    FontFace GetFont() const { return m_style.face; }
    /// Em height in design units (default 24).
    void SetFontSize(float size) { m_style.fontSize = size; }
    float GetFontSize() const { return m_style.fontSize; }
    /// Horizontal and vertical alignment (default centred).
    void SetAlignment(TextAlign align, UIVerticalAlign vertical = UIVerticalAlign::Middle);
    /// Wrap at the element's width (default on).
    void SetWrap(bool wrap) { m_style.wrap = wrap; }
    /// Above 0, the size the text may shrink to so that no word breaks (UITextStyle::minFontSize).
    void SetMinFontSize(float size) { m_style.minFontSize = size; }
    /// Above 0, the most lines that shrinking aims for (UITextStyle::maxLines).
    void SetMaxLines(int lines) { m_style.maxLines = lines; }

    Color GetColor() const override { return m_style.color; }
    void SetColor(const Color& color) override { m_style.color = color; }

    /// The style the text is drawn in, in a rectangle of output pixels: the label's, at the fitted size
    /// when it has a minimum size (UIText::FittedFontSize, worked out again only when the text, the
    /// rectangle or the style's size changes).
    UITextStyle DrawnStyle(const UIDrawContext& context, const SDL_FRect& rect);

    void DrawElement(const UIDrawContext& context, const SDL_FRect& rect) override;

private:
    std::string m_text;
    UITextStyle m_style;
    /// The last fit: what it was worked out for and the size it gave.
    struct Fit
    {
        std::string text;
        float width = -1.0f;
        float height = -1.0f;
        float fontSize = 0.0f;
        float minFontSize = 0.0f;
        int maxLines = 0;
        FontFace face = FontFace::Latin;
        float fitted = 0.0f;
    };
    Fit m_fit;
};

} // namespace pv

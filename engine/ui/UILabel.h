#pragma once

#include "engine/core/ColorTarget.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIText.h"

#include <cstdint>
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

    /// The text (UTF-8), in logical order (the order it is read): the layout orders right-to-left text.
    void SetText(std::string_view text);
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
    /// A text too long for the box (at the minimum size) is cut and ends with an ellipsis
    /// (UITextStyle::ellipsis).
    void SetEllipsis(bool on) { m_style.ellipsis = on; }

    Color GetColor() const override { return m_style.color; }
    void SetColor(const Color& color) override { m_style.color = color; }

    /// The style the text is drawn in, in a rectangle of output pixels: the label's, at the fitted size
    /// when it has a minimum size (UIText::FittedFontSize). Worked out, by measuring, only when the text,
    /// the rectangle or the style changes.
    UITextStyle DrawnStyle(const UIDrawContext& context, const SDL_FRect& rect);
    /// The text as drawn in that rectangle: the text, or with an ellipsis its start that fits
    /// (UIText::CutToFit). A centred text of several lines breaks at the narrowest width that keeps its
    /// number of lines, so that its lines are of about one length (no word alone on its last line).
    const std::string& DrawnText(const UIDrawContext& context, const SDL_FRect& rect);

    void DrawElement(const UIDrawContext& context, const SDL_FRect& rect) override;

private:
    void Refit(const UIDrawContext& context, const SDL_FRect& rect);
    float BalancedWidth(const UIDrawContext& context, const UITextStyle& style, float width,
                        std::string_view text) const;

    std::string m_text;
    std::uint64_t m_textVersion = 0; // counts the changes of m_text
    UITextStyle m_style;
    /// The last fit: what it was worked out for, the size it gave and the text it shows.
    struct Fit
    {
        std::uint64_t textVersion = ~std::uint64_t{0};
        float width = -1.0f;
        float height = -1.0f;
        float scale = 0.0f;
        UITextStyle style;
        float fitted = 0.0f;
        float wrapWidth = 0.0f; // the width lines break at (narrower than the box when balanced)
        bool cut = false;
        std::string shown; // the cut text (when cut)
    };
    Fit m_fit;
};

} // namespace pv

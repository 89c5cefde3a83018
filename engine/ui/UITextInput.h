#pragma once

#include "engine/ui/UIElement.h"
#include "engine/ui/UIPointerHandler.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

/// A one-line text field. A click gives it the keyboard (SDL text entry); typed text goes in at the caret,
/// Backspace / Delete remove a character, Left / Right / Home / End move the caret, Return ends editing, a
/// touch elsewhere ends it too. Shows the placeholder while empty, a blinking caret while editing. Every
/// change of the text (typed or set) runs the change handlers with the new text. Draws only the text: put
/// a UIImage on the same object, before it, for a background.
class UITextInput : public UIElement, public UIPointerHandler
{
public:
    /// Inset of the text from the rectangle's sides, design units.
    static constexpr float kPadding = 10.0f;

    UITextInput();

    /// The text (UTF-8). Setting it cuts it to the maximum length and runs the change handlers when it
    /// differs; the caret goes to the end.
    void SetText(std::string_view text);
    const std::string& GetText() const { return m_text; }
    /// Shown while the text is empty.
    void SetPlaceholder(std::string_view text) { m_placeholder.assign(text); }
    const std::string& GetPlaceholder() const { return m_placeholder; }
    /// Most UTF-16 units the text may hold (0: no limit, the default).
    void SetMaxLength(int units) { m_maxLength = units < 0 ? 0 : units; }
    int GetMaxLength() const { return m_maxLength; }
    /// Look of the text (left aligned, no wrapping by default). With a minimum size the text (and the
    /// placeholder) shrinks down to it to fit the field; a text still wider shows its end, cut at the
    /// field's edges.
    void SetStyle(const UITextStyle& style) { m_style = style; }
    const UITextStyle& GetStyle() const { return m_style; }
    /// Colour of the placeholder (grey by default).
    void SetPlaceholderColor(const Color& color) { m_placeholderColor = color; }
    /// Whether it can be edited (default true).
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    bool IsInteractable() const { return m_interactable; }

    /// Adds a handler called with the new text after every change.
    void AddChangeListener(std::function<void(const std::string&)> listener);
    /// Adds a handler called with the text when editing ends.
    void AddEndEditListener(std::function<void(const std::string&)> listener);

    /// True while it has the keyboard.
    bool IsFocused() const { return m_focused; }
    /// Takes the keyboard (starts editing).
    void Focus();
    /// Gives the keyboard back (ends editing).
    void Unfocus();
    /// Caret position, bytes into the text.
    std::size_t GetCaret() const { return m_caret; }

    /// Number of UTF-16 units of a UTF-8 text.
    static int Utf16Length(std::string_view text);

    bool WantsPress() const override { return m_interactable && IsActiveAndEnabled(); }
    void OnRelease(const UIPointerEvent& event, bool click) override;
    /// Called by the interface when the keyboard comes or goes.
    void OnFocusChanged(bool focused);

    void OnUpdate() override;
    void OnDisable() override;
    void DrawElement(const UIDrawContext& context, const SDL_FRect& rect) override;

private:
    void Insert(std::string_view typed);
    void EraseBefore();
    void EraseAfter();
    void NotifyChange();
    std::size_t PreviousBoundary(std::size_t pos) const;
    std::size_t NextBoundary(std::size_t pos) const;
    /// The style a text is drawn in within the inner rectangle (fitted when the style has a minimum size;
    /// worked out again only when the text or the rectangle changes).
    void DrawText(const UIDrawContext& context, const SDL_FRect& inner, const UITextStyle& fitted);
    UITextStyle FittedStyle(const UIDrawContext& context, const SDL_FRect& inner, std::string_view text,
                            const UITextStyle& style);

    std::string m_text;
    std::string m_placeholder;
    int m_maxLength = 0;
    UITextStyle m_style;
    Color m_placeholderColor{0.6f, 0.6f, 0.6f, 0.8f};
    bool m_interactable = true;
    bool m_focused = false;
    std::size_t m_caret = 0;
    double m_focusTime = 0.0;
    struct Fit
    {
        std::string text;
        float width = -1.0f;
        float height = -1.0f;
        float fontSize = 0.0f;
        float fitted = 0.0f;
    };
    Fit m_fit;
    std::vector<std::function<void(const std::string&)>> m_changeListeners;
    std::vector<std::function<void(const std::string&)>> m_endEditListeners;
};

} // namespace pv

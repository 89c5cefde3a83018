/*
 * A one-line text field that edits UTF-8 text with a byte caret and draws it with a blinking
 * caret. A click asks UISystem for the focus, and OnFocusChanged records it; while focused,
 * OnUpdate applies the frame's typed text and then its keys. The caret must stay on a character
 * boundary between 0 and the text's size, which the edits keep by moving whole characters. Length
 * limits count UTF-16 units, not bytes. Drawing first shrinks the text to the field, then shows
 * only its end if it is still too wide.
 */
#include "engine/ui/UITextInput.h"
#include "engine/render/DrawCalls.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextScript.h"
#include "engine/ui/UISystem.h"

#include <SDL_render.h>

#include <cmath>

namespace pv
{

UITextInput::UITextInput() : UIElement(true)
{
    m_style.align = TextAlign::Left;
    m_style.wrap = false;
}

// Characters from U+10000 up take two units (a surrogate pair) and others one, so "a" followed by
// an emoji such as U+1F600 counts 3, though it is 5 bytes long.
int UITextInput::Utf16Length(std::string_view text)
{
    int units = 0;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        units += DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
    }
    return units;
}

void UITextInput::SetText(std::string_view text)
{
    std::string cut;
    std::size_t pos = 0;
    int units = 0;
    while (pos < text.size())
    {
        const std::size_t start = pos;
        const int add = DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
        // The text stops before the first character that would pass the limit, never inside it:
        // with a limit of 3, "ab" and an emoji give 2 + 2 = 4, so only "ab" stays. A limit of 0
        // means none.
        if (m_maxLength > 0 && units + add > m_maxLength)
        {
            break;
        }
        units += add;
        cut.append(text.substr(start, pos - start));
    }
    // Set before cut is moved away and before the listeners run. The caret goes to the end even
    // when the text is unchanged and nobody is notified.
    m_caret = cut.size();
    if (cut == m_text)
    {
        return;
    }
    m_text = std::move(cut);
    NotifyChange();
}

void UITextInput::AddChangeListener(std::function<void(const std::string&)> listener)
{
    m_changeListeners.push_back(std::move(listener));
}

void UITextInput::AddEndEditListener(std::function<void(const std::string&)> listener)
{
    m_endEditListeners.push_back(std::move(listener));
}

void UITextInput::NotifyChange()
{
    const std::string text = m_text; // handlers may set the text again
    for (std::size_t i = 0; i < m_changeListeners.size(); ++i)
    {
        m_changeListeners[i](text);
    }
}

void UITextInput::Focus()
{
    if (m_interactable && IsActiveAndEnabled())
    {
        // m_focused is not set here; it changes only in OnFocusChanged, so the field and the
        // system share one path for gaining and losing the keyboard.
        UISystem::Of(GetEngine()).SetFocus(this);
    }
}

void UITextInput::Unfocus()
{
    UISystem& ui = UISystem::Of(GetEngine());
    // Without this test, a field that is not being edited could take the keyboard from another
    // one.
    if (ui.GetFocus() == this)
    {
        ui.SetFocus(nullptr);
    }
}

void UITextInput::OnRelease(const UIPointerEvent& event, bool click)
{
    (void)event;
    // A press that turned into a drag or was cancelled arrives without a click, so it does not
    // open the field.
    if (click)
    {
        Focus();
    }
}

void UITextInput::OnFocusChanged(bool focused)
{
    // A repeated call with the same state must not run the end-edit listeners again or restart the
    // caret's blinking.
    if (focused == m_focused)
    {
        return;
    }
    m_focused = focused;
    if (focused)
    {
        m_caret = m_text.size();
        m_focusTime = GetEngine().GetClock().GetRealTime();
        return;
    }
    const std::string text = m_text;
    for (std::size_t i = 0; i < m_endEditListeners.size(); ++i)
    {
        m_endEditListeners[i](text);
    }
}

std::size_t UITextInput::PreviousBoundary(std::size_t pos) const
{
    if (pos == 0)
    {
        return 0;
    }
    --pos;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped back to the lead byte. In
    // "aé" (3 bytes) position 3 goes to 2, a continuation byte, then to 1, where é starts.
    while (pos > 0 && (static_cast<unsigned char>(m_text[pos]) & 0xC0) == 0x80)
    {
        --pos;
    }
    return pos;
}

std::size_t UITextInput::NextBoundary(std::size_t pos) const
{
    if (pos >= m_text.size())
    {
        return m_text.size();
    }
    // pos is a copy of the argument, and decoding moves it past one whole character.
    DecodeUtf8(m_text, pos);
    return pos;
}

void UITextInput::Insert(std::string_view typed)
{
    // The limit covers the whole text, so counting starts from what the field already holds,
    // wherever the caret is.
    int units = Utf16Length(m_text);
    std::string accepted;
    std::size_t pos = 0;
    while (pos < typed.size())
    {
        const std::size_t start = pos;
        const char32_t c = DecodeUtf8(typed, pos);
        if (c < 0x20 || c == 0x7F)
        {
            continue; // no control characters (line breaks included) in a one-line field
        }
        const int add = c >= 0x10000 ? 2 : 1;
        if (m_maxLength > 0 && units + add > m_maxLength)
        {
            // The rest of the typed text is dropped too: with one unit left, an emoji followed by
            // "a" inserts nothing, although "a" alone would fit.
            break;
        }
        units += add;
        accepted.append(typed.substr(start, pos - start));
    }
    if (accepted.empty())
    {
        return;
    }
    m_text.insert(m_caret, accepted);
    // The caret moves by bytes, and before the listeners run, so that one calling SetText finds a
    // consistent field and its own caret position is not overwritten afterwards.
    m_caret += accepted.size();
    NotifyChange();
}

void UITextInput::EraseBefore()
{
    if (m_caret == 0)
    {
        return;
    }
    const std::size_t from = PreviousBoundary(m_caret);
    m_text.erase(from, m_caret - from);
    m_caret = from;
    NotifyChange();
}

void UITextInput::EraseAfter()
{
    if (m_caret >= m_text.size())
    {
        return;
    }
    const std::size_t to = NextBoundary(m_caret);
    m_text.erase(m_caret, to - m_caret);
    NotifyChange();
}

void UITextInput::OnUpdate()
{
    if (!m_focused)
    {
        return;
    }
    const Input& input = InputSystem::Of(GetEngine()).GetInput();
    // Typed text goes in before the keys are handled, so a Backspace in the same frame removes the
    // character just typed.
    if (!input.TextThisFrame().empty())
    {
        Insert(input.TextThisFrame());
    }
    for (const SDL_Keycode key : input.KeysThisFrame())
    {
        switch (key)
        {
        case SDLK_BACKSPACE:
            EraseBefore();
            break;
        case SDLK_DELETE:
            EraseAfter();
            break;
        case SDLK_LEFT:
            m_caret = PreviousBoundary(m_caret);
            break;
        case SDLK_RIGHT:
            m_caret = NextBoundary(m_caret);
            break;
        case SDLK_HOME:
            m_caret = 0;
            break;
        case SDLK_END:
            m_caret = m_text.size();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            Unfocus();
            // Editing has ended, so the frame's remaining keys must not change the text any more.
            return;
        default:
            break;
        }
    }
}

void UITextInput::OnDisable()
{
    // A disabled field gives the keyboard back, which also ends its editing and reaches the
    // end-edit listeners.
    if (m_focused)
    {
        Unfocus();
    }
}

UITextStyle UITextInput::FittedStyle(const UIDrawContext& context, const SDL_FRect& inner,
                                     std::string_view text, const UITextStyle& style)
{
    UITextStyle fitted = style;
    if (style.minFontSize <= 0.0f)
    {
        return fitted;
    }
    // Fitting measures the text several times, so the last result is kept and reused while the
    // text, the inner size and the style's font size stay the same.
    if (m_fit.text != text || m_fit.width != inner.w || m_fit.height != inner.h ||
        m_fit.fontSize != style.fontSize)
    {
        m_fit.text.assign(text);
        m_fit.width = inner.w;
        m_fit.height = inner.h;
        m_fit.fontSize = style.fontSize;
        UITextStyle oneLine = style;
        oneLine.maxLines = 1;
        m_fit.fitted = UIText::FittedFontSize(context, oneLine, inner, text);
    }
    fitted.fontSize = m_fit.fitted;
    return fitted;
}

void UITextInput::DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
{
    const float pad = kPadding * context.canvas.ScaleX();
    const SDL_FRect inner{rect.x + pad, rect.y, std::max(0.0f, rect.w - 2 * pad), rect.h};
    const std::string_view shown =
        m_text.empty() ? std::string_view(m_placeholder) : std::string_view(m_text);
    const UITextStyle style = FittedStyle(context, inner, shown, m_style);
    // A text wider than the field even at its smallest shows its end (where typing goes on), cut at the
    // field's edges.
    const float width = UIText::MeasureWidth(context, shown, style);
    if (width <= inner.w + 0.5f)
    {
        DrawText(context, inner, style);
        return;
    }
    const bool outerClip = SDL_RenderIsClipEnabled(context.sdl) == SDL_TRUE;
    SDL_Rect outer{};
    SDL_RenderGetClipRect(context.sdl, &outer);
    SDL_Rect clip{static_cast<int>(std::floor(inner.x)), static_cast<int>(std::floor(inner.y)),
                  static_cast<int>(std::ceil(inner.w)), static_cast<int>(std::ceil(inner.h))};
    // The field's clip is narrowed to the clip already set, so that it cannot draw outside an
    // enclosing clipped area.
    if (outerClip)
    {
        SDL_IntersectRect(&outer, &clip, &clip);
    }
    SDL_RenderSetClipRect(context.sdl, &clip);
    // The rectangle is as wide as the text and ends at the field's right edge. With inner.x 10,
    // width 100 and a text of 130, it starts at -20 and ends at 110, and the first 30 pixels are
    // clipped.
    DrawText(context, {inner.x + inner.w - width, inner.y, width, inner.h}, style);
    SDL_RenderSetClipRect(context.sdl, outerClip ? &outer : nullptr);
}

void UITextInput::DrawText(const UIDrawContext& context, const SDL_FRect& inner, const UITextStyle& fitted)
{
    SDL_FRect drawn;
    if (m_text.empty())
    {
        UITextStyle placeholder = fitted;
        placeholder.color = m_placeholderColor;
        drawn = UIText::Draw(context, m_placeholder, placeholder, inner, GetTint());
        drawn.w = 0; // the caret sits at the start of the placeholder
        if (m_placeholder.empty() || drawn.h == 0)
        {
            // Without a drawn placeholder there is no text rectangle to take the caret from, so it
            // is placed by alignment at half the field's height: for a height of 40, from 10 to
            // 30.
            const float x = m_style.align == TextAlign::Center  ? inner.x + inner.w / 2
                            : m_style.align == TextAlign::Right ? inner.x + inner.w
                                                                : inner.x;
            drawn = {x, inner.y + inner.h * 0.25f, 0, inner.h * 0.5f};
        }
    }
    else
    {
        drawn = UIText::Draw(context, m_text, fitted, inner, GetTint());
    }
    // The caret shows for the first half of each second since focus: on at 1.3 s, off at 1.7 s.
    // Counting from the focus time makes it visible at once.
    const bool caretOn = std::fmod(context.realTime - m_focusTime, 1.0) < 0.5;
    if (!m_focused || !caretOn)
    {
        return;
    }
    UITextStyle measured = fitted; // measure the part before the caret in the face the whole text uses
    // In "ab" followed by Hangul the whole text is drawn in the Korean face; "ab" measured alone
    // would use the Latin one and put the caret in the wrong place.
    measured.face = UIText::FaceFor(fitted.face, m_text);
    const float caretX =
        drawn.x + UIText::MeasureWidth(context, std::string_view(m_text).substr(0, m_caret), measured);
    // Draw returns no height when it drew nothing, and the font size in pixels then stands in for
    // it.
    const float height = drawn.h > 0 ? drawn.h : fitted.fontSize * UIText::TextScale(context);
    const SDL_Color c = ToSdlColor(m_style.color);
    SDL_SetRenderDrawBlendMode(context.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(context.sdl, c.r, c.g, c.b, c.a);
    const SDL_FRect caret{std::round(caretX), drawn.y, std::max(1.0f, 2.0f * context.canvas.ScaleX()),
                          height};
    DrawCalls::FillRect(context.sdl, &caret);
}

} // namespace pv

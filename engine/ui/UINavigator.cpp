/*
 * Steers a focus among a list of buttons that the caller supplies anew with each call. Update
 * drops a focus that is no longer in the list, then turns d-pad presses into Move and the A button
 * into Submit. Both of these first go through ShowFocus, which uses up the press if the ring was
 * not visible. The state kept between frames is the focused button and whether it is shown; hiding
 * clears only the second, so the button is remembered.
 */
#include "engine/ui/UINavigator.h"

#include "engine/input/Gamepads.h"
#include "engine/ui/UIButton.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

namespace pv
{

namespace
{

/// Distance the centre must lie ahead before a button counts as lying that way, design units.
constexpr float kAhead = 1.0f;

// Design space has y pointing up, so Up is positive y, unlike SDL's screen pixels.
Vector2 Unit(UINavigator::Direction direction)
{
    switch (direction)
    {
    case UINavigator::Direction::Up:
        return {0.0f, 1.0f};
    case UINavigator::Direction::Down:
        return {0.0f, -1.0f};
    case UINavigator::Direction::Left:
        return {-1.0f, 0.0f};
    case UINavigator::Direction::Right:
        return {1.0f, 0.0f};
    }
    return {};
}

/// Gap between two intervals [a0, a1] and [b0, b1]; 0 when they overlap.
float Gap(float a0, float a1, float b0, float b1)
{
    return std::max({0.0f, b0 - a1, a0 - b1});
}

/// How far `to` lies from `from` in a direction (nothing when it does not lie that way).
std::optional<float> Score(const DesignRect& from, const DesignRect& to, UINavigator::Direction direction)
{
    const Vector2 d = Unit(direction);
    const Vector2 delta = to.Center() - from.Center();
    const float along = delta.x * d.x + delta.y * d.y;
    // This also rules out the button the move starts from, whose centre is 0 ahead of itself.
    if (along < kAhead)
    {
        return std::nullopt;
    }
    // For up and down the sideways gap is measured between the x ranges, for left and right
    // between the y ranges.
    const bool vertical = d.x == 0.0f;
    const float sideways = vertical ? Gap(from.x, from.x + from.width, to.x, to.x + to.width)
                                    : Gap(from.y, from.y + from.height, to.y, to.y + to.height);
    // A button 100 ahead that overlaps sideways scores 100, while one only 60 ahead with a
    // sideways gap of 20 scores 60 + 3 * 20 = 120, so the first one wins.
    return along + 3.0f * sideways;
}

} // namespace

std::optional<UINavigator::Target> UINavigator::Nearest(std::span<const Target> targets,
                                                        const DesignRect& from, Direction direction)
{
    std::optional<Target> best;
    float bestScore = 0.0f;
    for (const Target& target : targets)
    {
        const std::optional<float> score = Score(from, target.rect, direction);
        // The strict comparison keeps the earlier target on equal scores; bestScore means nothing
        // until best is set.
        if (score && (!best || *score < bestScore))
        {
            best = target;
            bestScore = *score;
        }
    }
    return best;
}

std::optional<UINavigator::Target> UINavigator::First(std::span<const Target> targets)
{
    const auto before = [](const Target& a, const Target& b)
    {
        const Vector2 ca = a.rect.Center();
        const Vector2 cb = b.rect.Center();
        // Centres whose heights differ by no more than kAhead count as one row and are ordered by
        // x, so tiny offsets in a layout do not decide the start.
        if (std::fabs(ca.y - cb.y) > kAhead)
        {
            return ca.y > cb.y;
        }
        return ca.x < cb.x;
    };
    const auto it = std::min_element(targets.begin(), targets.end(), before);
    // For an empty list min_element returns the end, which becomes nothing here.
    return it != targets.end() ? std::optional<Target>(*it) : std::nullopt;
}

// The result points into the caller's list and is good only as long as that list. It is null both
// when there is no focus and when the focused button is not among the targets.
const UINavigator::Target* UINavigator::FindFocused(std::span<const Target> targets) const
{
    const UIButton* focus = m_focus.Get();
    if (focus == nullptr)
    {
        return nullptr;
    }
    const auto it =
        std::find_if(targets.begin(), targets.end(), [focus](const Target& t) { return t.button == focus; });
    return it != targets.end() ? &*it : nullptr;
}

void UINavigator::Focus(UIButton* button)
{
    m_focus = Ref<UIButton>(button);
    // Giving a button the focus also shows the ring, and giving null hides it, so callers need not
    // set the flag themselves.
    m_shown = button != nullptr;
}

bool UINavigator::ShowFocus(std::span<const Target> targets)
{
    if (m_shown && FindFocused(targets) != nullptr)
    {
        return true;
    }
    const Target* current = FindFocused(targets);
    // A focus that was only hidden is still found in the list and comes back in the same place.
    // With an empty list the result is nothing and the focus is cleared.
    const std::optional<Target> first = current != nullptr ? std::optional<Target>(*current) : First(targets);
    Focus(first ? first->button : nullptr);
    return false;
}

void UINavigator::Move(std::span<const Target> targets, Direction direction)
{
    if (!ShowFocus(targets))
    {
        return;
    }
    // ShowFocus returned true, so FindFocused finds a target here and its result can be
    // dereferenced. When no button lies that way the focus stays where it is.
    if (const std::optional<Target> next = Nearest(targets, FindFocused(targets)->rect, direction))
    {
        Focus(next->button);
    }
}

void UINavigator::Submit(std::span<const Target> targets)
{
    if (ShowFocus(targets))
    {
        m_focus.Get()->Click();
    }
}

void UINavigator::Update(std::span<const Target> targets, const Gamepads& pads, bool enabled)
{
    if (!enabled)
    {
        Focus(nullptr);
        return;
    }
    // This runs before the presses are handled, so a press in the same frame already starts again
    // from the first button.
    if (FindFocused(targets) == nullptr)
    {
        Focus(nullptr); // gone, hidden, covered or no longer interactable
    }
    constexpr std::pair<GamepadButton, Direction> kDpad[] = {{GamepadButton::DpadUp, Direction::Up},
                                                             {GamepadButton::DpadDown, Direction::Down},
                                                             {GamepadButton::DpadLeft, Direction::Left},
                                                             {GamepadButton::DpadRight, Direction::Right}};
    // Several directions pressed in one frame are applied one after another in table order.
    for (const auto& [button, direction] : kDpad)
    {
        if (pads.PressedThisFrame(button))
        {
            Move(targets, direction);
        }
    }
    // A comes after the d-pad, so a direction and A in the same frame click the button just moved
    // to.
    if (pads.PressedThisFrame(GamepadButton::A))
    {
        Submit(targets);
    }
}

void UINavigator::DrawRing(SDL_Renderer* renderer, const DesignCanvas& canvas, const DesignRect& rect)
{
    // The outer edge lies gap plus width away on each side: 3 + 4 = 7 units, so a 100 x 40 button
    // gets a ring of 114 x 54.
    const float grow = kRingGap + kRingWidth;
    const SDL_FRect outer =
        canvas.ToSdlRect({rect.x - grow, rect.y - grow, rect.width + 2.0f * grow, rect.height + 2.0f * grow});
    // The smaller scale gives all four sides the same thickness, and at least one pixel keeps the
    // ring visible on a small screen.
    const float thickness = std::max(1.0f, kRingWidth * std::min(canvas.ScaleX(), canvas.ScaleY()));
    // The left and right bars run between the top and bottom ones. If they overlapped, the
    // translucent colour would be blended twice at the corners.
    const SDL_FRect sides[] = {
        {outer.x, outer.y, outer.w, thickness},
        {outer.x, outer.y + outer.h - thickness, outer.w, thickness},
        {outer.x, outer.y + thickness, thickness, outer.h - 2.0f * thickness},
        {outer.x + outer.w - thickness, outer.y + thickness, thickness, outer.h - 2.0f * thickness}};
    // The blend mode belongs to the renderer and is put back afterwards, so later drawing is not
    // affected by the ring.
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &previous);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 120, 240, 255, 235);
    SDL_RenderFillRectsF(renderer, sides, 4);
    SDL_SetRenderDrawBlendMode(renderer, previous);
}

} // namespace pv

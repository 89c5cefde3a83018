#pragma once
// Moving between buttons with a game controller. The interface hands the navigator, once a frame, the buttons
// a touch could press now: interactable, on screen, and not covered where a touch would land (at their
// centre). The d-pad moves the focus to the nearest button that way, A clicks the focused button; while no
// focus is shown, a d-pad or A press only shows it, on the button highest on the screen (then the leftmost)
// or on the one focused before a touch hid it. A ring is drawn around the focused button while the focus is
// shown; a touch hides it, and a focused button that stops being pressable loses the focus.
//
// Nearest that way: of the buttons whose centre lies ahead in the pressed direction, the one with the
// smallest distance along it plus three times the sideways gap between the two rectangles (none when they
// overlap sideways), so a button in the same row or column wins over a closer one off to the side.

#include "engine/core/Ref.h"
#include "engine/ui/DesignCanvas.h"

#include <optional>
#include <span>

struct SDL_Renderer;

namespace pv
{

class Gamepads;
class UIButton;

/// The controller's focus among the interface's buttons (see the file comment).
class UINavigator
{
public:
    /// A button that can take the focus, with its rectangle in design units.
    struct Target
    {
        UIButton* button = nullptr;
        DesignRect rect;
    };
    /// A direction of the d-pad.
    enum class Direction
    {
        Up,
        Down,
        Left,
        Right
    };
    /// Thickness of the focus ring, in design units.
    static constexpr float kRingWidth = 4.0f;
    /// Gap between a button's edge and its ring, in design units.
    static constexpr float kRingGap = 3.0f;

    /// One frame: the d-pad moves the focus and A clicks, among `targets`. While not enabled (the game takes
    /// the controller) the focus is dropped and nothing happens.
    void Update(std::span<const Target> targets, const Gamepads& pads, bool enabled);
    /// Moves the focus one step (shows it on the first button when none is focused).
    void Move(std::span<const Target> targets, Direction direction);
    /// Clicks the focused button (shows the focus on the first button when none is focused).
    void Submit(std::span<const Target> targets);
    /// Hides the focus ring (a touch or the mouse took over); the next d-pad press shows it again.
    void Hide() { m_shown = false; }

    /// The focused button, or null.
    UIButton* GetFocused() const { return m_focus.Get(); }
    /// True while the ring is shown.
    bool IsShown() const { return m_shown && m_focus.Get() != nullptr; }
    /// Draws the ring around the focused button's rectangle.
    static void DrawRing(SDL_Renderer* renderer, const DesignCanvas& canvas, const DesignRect& rect);

    /// The button nearest `from` in a direction, or nothing.
    static std::optional<Target> Nearest(std::span<const Target> targets, const DesignRect& from,
                                         Direction direction);
    /// The button a focus starts on: the highest on the screen, then the leftmost; nothing when none.
    static std::optional<Target> First(std::span<const Target> targets);

private:
    const Target* FindFocused(std::span<const Target> targets) const;
    /// True when the focus was already shown; otherwise shows it (on the last focused button when that can
    /// still take it, else on the first) and returns false: that press only showed where the focus is.
    bool ShowFocus(std::span<const Target> targets);
    void Focus(UIButton* button);

    Ref<UIButton> m_focus;
    bool m_shown = false;
};

} // namespace pv

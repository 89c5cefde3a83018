#pragma once
// The part of the screen that nothing of the device covers. A phone reports insets from each edge (a notch,
// a camera cut-out, the home indicator); the desktop reports none. The platform (the web page, the runner's
// --safe-area) reports them here, before or during the run; screens read them each frame, so a later report
// takes effect at once. Main thread only.

namespace pv
{

/// Insets from the screen's edges, in screen pixels.
struct SafeInsets
{
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;

    friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

class SafeArea
{
public:
    /// Sets the insets the platform reports (negative values count as 0).
    static void Report(const SafeInsets& insets);
    /// The insets reported last (all 0 until a report).
    static const SafeInsets& Insets() { return s_insets; }
    /// The insets clamped to a screen of the given size: opposite insets never overlap, so at least one pixel
    /// of the screen stays safe in each direction.
    static SafeInsets ClampedTo(int screenWidth, int screenHeight);

private:
    static inline SafeInsets s_insets{};
};

} // namespace pv

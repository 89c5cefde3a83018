#pragma once

namespace pv
{

/// Easing curves for tweens; each maps progress 0..1 to 0..1 (Back and Elastic overshoot in between).
enum class Ease
{
    Linear,
    InQuad,
    OutQuad, ///< the default
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutElastic,
    OutBounce,
};

/// Eased value of progress t (clamped to 0..1).
float Evaluate(Ease ease, float t);

} // namespace pv

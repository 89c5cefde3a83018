#pragma once

#include "engine/core/Ease.h"
#include "engine/core/InlineFunction.h"

#include <cstdint>

namespace pv
{

class TweenManager;

/// Callback run once when a tween completes (never when it is killed, its object is deactivated or its target
/// is gone).
using TweenCallback = InlineFunction<void(), 48>;

/// Handle to a running tween; options can be chained right after creation:
///     tweens.MoveTo(obj, target, 0.175f).SetEase(Ease::Linear).OnComplete([this] { Landed(); });
/// Every call is safe on an empty or finished handle (it does nothing).
class TweenHandle
{
public:
    TweenHandle() = default;

    /// Sets the easing curve (out-quad by default).
    TweenHandle& SetEase(Ease ease);
    /// Waits this many seconds before starting; start values are read when the delay ends.
    TweenHandle& SetDelay(float seconds);
    /// Runs on the real-time clock instead of the game clock (so it also moves at time scale 0).
    TweenHandle& SetRealTime(bool realTime = true);
    /// Runs the callback when the tween completes.
    TweenHandle& OnComplete(TweenCallback callback);

    /// True while the tween is waiting or running.
    bool IsActive() const;
    /// Ends the tween; with complete = true it first jumps to its end value and runs its callback.
    void Kill(bool complete = false) const;
    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenManager;
    TweenHandle(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : m_manager(manager), m_index(index), m_generation(generation)
    {
    }
    TweenManager* m_manager = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

} // namespace pv

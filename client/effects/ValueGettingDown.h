#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pv
{
class UIImage;
}

/// Fades an interface image out by itself: opaque at start, 0.02 less alpha every frame (50 frames,
/// whatever the frame rate), then this object is switched off.
class ValueGettingDown : public pv::Component
{
public:
    /// Alpha taken off per frame.
    static constexpr float kStep = 0.02f;

    /// The image faded (scene).
    pv::Ref<pv::UIImage> myImage;

    void OnStart() override;
    void OnUpdate() override;
};

#pragma once
// Screen adaption: measures the screen's shape at start and tells the game (through screenMeasured) how
// much smaller to make new objects on screens taller than the 16:9 design, shrinking one flexible object too.
// It also fits the field to the screen: the flexible object's anchor stays just under the interface strip at
// the top of the screen's safe area, and one object under it (the bar's group) stays at its design height
// above the bottom of the safe area, so on a tall phone the bar sits low on the screen as it does at the
// design size instead of rising with the shrunk field.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <functional>

namespace pv
{
class SceneObject;
}

class CameraControl : public pv::Component
{
public:
    /// Design resolution, width x height.
    static inline pv::Vector2 v2Resolution{450.0f, 800.0f};
    /// Object shrunk on screens taller than the design.
    pv::Ref<pv::SceneObject> flexibleObject;
    /// World units from the top of the safe area down to the flexible object's anchor at the design size (the
    /// interface strip above it, which the safe area squeezes like the rest of the interface); below 0 the
    /// flexible object stays where the scene put it.
    float flexibleTopMargin = -1.0f;
    /// An object (a child of the flexible one) kept this many world units above the bottom of the safe area.
    pv::Ref<pv::SceneObject> bottomObject;
    float bottomMargin = 0.0f;
    /// Told at start the screen's height / width in pixels and the scale factor (ScaleFor); the play scene
    /// hands them to the round controller, which sizes new objects by them.
    std::function<void(float ratio, float scale)> screenMeasured;

    /// fScale for a screen of the given pixel size: height / width over the design's, at least 1.
    static float ScaleFor(int width, int height);

    void OnStart() override;

private:
    void FitToSafeArea(int width, int height) const;
};

#pragma once
// Screen adaption: measures the screen's shape at start and tells the game how much smaller to make new
// objects on screens taller than the 16:9 design (GameManager::fScale), shrinking one flexible object too.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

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

    /// fScale for a screen of the given pixel size: height / width over the design's, at least 1.
    static float ScaleFor(int width, int height);

    void OnStart() override;
};

#pragma once
// Desktop keys for the bar: while Left/Right or A/D is held, a virtual finger is down in the lower half of
// the screen at the bar and slides the way the key points, so the keys take exactly the path of a touch (the
// bar follows, the game runs at full speed; releasing every key lifts the finger and slows the game).
// A game controller's d-pad and left stick do the same (the stick slides the finger as fast as it is pushed).
// While the game clock runs the controller steers the bar; while it stands still (the pause menu, the
// continue and result popups) its d-pad moves between the buttons instead.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace pv
{
class SceneObject;
}

class DesktopBarKeys : public pv::Component
{
public:
    /// Finger id of the virtual finger.
    static constexpr std::int64_t kFingerId = 0x6B657973; // "keys"
    /// How fast the virtual finger slides (a key, the d-pad or the stick pushed all the way), world units per
    /// real second.
    static constexpr float kSlideSpeed = 6.5f;

    /// The bar the finger starts at.
    pv::Ref<pv::SceneObject> swipeBar;

    void OnUpdate() override;
    void OnDisable() override;

private:
    float HeldDirection(bool& anyHeld) const;
    void ShareController() const;
    void Lift();

    bool m_down = false;
    float m_worldX = 0.0f; ///< the finger's x in world units
    float m_worldY = 0.0f;
};

#pragma once
// The play scene's bomb button: usable when the lobby granted a bomb for this game; a press spends one bomb
// from the stored count and sets off the blast at the bar. The button is spent for the rest of the scene,
// also when more bombs remain.

#include "client/core/BigInt.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class SwipeBarController;

namespace pv
{
class SceneObject;
class UIButton;
class UILabel;
} // namespace pv

class BombExecutor : public pv::Component
{
public:
    /// Bombs available in this play scene (read from the store at creation).
    BigInt gotBombs = 0;
    /// The settings key of the stored count.
    std::string sKeyStyring = "Bomb : ";
    /// Where the blast starts.
    pv::Ref<SwipeBarController> swipeBar;
    /// The bomb button: usable while a bomb is available in this scene.
    pv::Ref<pv::UIButton> myBombButton;
    /// Shows gotBombs on the button, on a badge shown while it is above 0; both may be absent.
    pv::Ref<pv::UILabel> bombCountText;
    pv::Ref<pv::SceneObject> bombCountBadge;

    /// The button's press: one bomb fewer (never below 0) in the store, the button spent, the blast.
    void ExecuteBombInGame();
    /// True while the button is usable.
    bool IsBombUsable() const;

    void OnCreate() override;

private:
    void ShowCount();
};

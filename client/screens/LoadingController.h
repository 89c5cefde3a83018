#pragma once
// The loading screens "ChallengeMode" and "TimeAttackMode": loads the play scene in the background with its
// activation held back, holds the progress bar at its starting fill while the play scene is built, then runs
// it to full once the load has reached 0.9 (within the frame when a second has passed since the fill last
// caught up with the progress, else easing over the rest of that second) and lets the play scene take over
// when the fill is exactly 1. The scene parameters (the "mode") survive the change of scene.
//
// A loading screen entered with the game clock stopped runs it again, so the bar fills and the play scene
// does not start frozen; a load that has not reached 0.9 after kGiveUpSeconds of real time is logged and
// the lobby is loaded instead.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneLoadOperation.h"
#include "engine/core/Sequence.h"

namespace pv
{
class UIImage;
}

class LoadingController : public pv::Component
{
public:
    /// The scene loaded in the background, and the one returned to when it cannot be loaded.
    static constexpr const char* kPlayScene = "GamePlayScene";
    static constexpr const char* kLobbyScene = "LobyScene";
    /// Progress at which a load with its activation held back waits.
    static constexpr float kHeldProgress = 0.9f;
    /// Real seconds a load may take to reach kHeldProgress.
    static constexpr double kGiveUpSeconds = 20.0;

    /// The bar: its fill amount (0 to 1) is the shown progress; its fill at the start is the starting fill.
    pv::Ref<pv::UIImage> progressBar;
    /// Seconds on the game clock since the fill last caught up with the progress.
    float timer = 0.0f;

    /// Starts the loading sequence.
    void OnStart() override;

    /// The fill shown now (also without a bar).
    float Fill() const { return m_fill; }
    /// The background load (empty before it has started).
    const pv::SceneLoadOperation& Operation() const { return m_operation; }

private:
    pv::Sequence Load();
    void Advance(float progress);
    void SetFill(float fill);
    void GiveUp(const char* why);

    pv::SceneLoadOperation m_operation;
    float m_fill = 0.0f;
};

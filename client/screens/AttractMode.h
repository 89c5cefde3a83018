#pragma once
// The lobby's attract mode: after a stretch with nobody touching the screen while the main screen shows, a
// Challenge game starts and plays itself through the autoplay, until somebody touches the screen or presses
// a key (or the demo game ends), which brings the lobby back. A demo game records nothing as the player's.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace GameCore
{
class MenuController;
}

class AttractMode : public pv::Component
{
public:
    /// Real seconds without a touch or a key before the demo starts.
    static constexpr float kIdleSeconds = 30.0f;
    /// Scene the demo returns to.
    static constexpr const char* kLobbyScene = "LobyScene";

    /// The lobby, whose main screen must show (no popup open) for the demo to start.
    pv::Ref<GameCore::MenuController> lobby;
    /// Real seconds since the last touch or key.
    float idle = 0.0f;

    /// Starts the demo game.
    void StartDemo();

    void OnUpdate() override;
};

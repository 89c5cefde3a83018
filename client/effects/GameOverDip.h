#pragma once

#include "engine/core/Component.h"

/// Dips the music to half volume when a game ends: in the frame GameManager::isGameOver turns on it calls
/// MusicController::BGMvolumeDown (the clock has stopped by then, so the music stays low until it runs
/// again).
class GameOverDip : public pv::Component
{
public:
    void OnUpdate() override;

private:
    bool m_wasOver = false;
};

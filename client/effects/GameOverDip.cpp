/*
 * Compares isGameOver with its previous value, so a flag that stays on dips once.
 */
#include "client/effects/GameOverDip.h"

#include "client/effects/MusicController.h"
#include "client/game/GameManager.h"

void GameOverDip::OnUpdate()
{
    const bool over = GameManager::isGameOver;
    if (over && !m_wasOver)
        MusicController::BGMvolumeDown();
    m_wasOver = over;
}

/*
 * Writes the bomb count to the settings and resets it at creation.
 */
#include "client/game/BombController.h"

#include "engine/core/Engine.h"

void BombController::OnCreate()
{
    SetBomb(0);
}

void BombController::SetBomb(std::int32_t bombNumber)
{
    GetEngine().GetSettings().SetInt(sKeyString, bombNumber);
}

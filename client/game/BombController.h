#pragma once
// The lobby's keeper of the bomb count: the count left from an earlier visit is cleared when the lobby opens,
// and a rewarded video in the lobby grants one for the next game.

#include "engine/core/Component.h"

#include <cstdint>
#include <string>

class BombController : public pv::Component
{
public:
    /// The settings key of the bombs available to the next play scene.
    std::string sKeyString = "Bomb : ";

    /// Stores bombNumber as the bombs available to the next play scene.
    void SetBomb(std::int32_t bombNumber);

    /// Clears the stored count: a granted bomb not used is gone once the player is back in the lobby.
    void OnCreate() override;
};

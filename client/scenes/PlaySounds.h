#pragma once
// The sound clips of the play scene, looked up once by name among the engine's synthesised clips. A clip
// that is missing stays empty and simply does not play.

#include "engine/audio/AudioClip.h"

#include <memory>

namespace pv
{
class Engine;
}

struct PlaySounds
{
    using Clip = std::shared_ptr<const pv::AudioClip>;

    Clip enemyShot;
    Clip enemyDeath;
    Clip brickHit;
    Clip brickBreak;
    Clip barHit;
    Clip gotItem;
    Clip turret;
    Clip moduleShot;
    Clip bomb;
    Clip gameOver;
    Clip click;

    /// The clips of the engine's audio service.
    static PlaySounds Load(pv::Engine& engine);
};

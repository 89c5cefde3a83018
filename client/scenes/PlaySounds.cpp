/*
 * Fills one struct with shared pointers to the play scene's clips. Each slot asks the audio
 * service for a preferred name and turns to a second name only when the first gives nothing.
 */
#include "client/scenes/PlaySounds.h"

#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

#include <string_view>

PlaySounds PlaySounds::Load(pv::Engine& engine)
{
    const pv::AudioService& audio = pv::AudioSystem::Of(engine).GetService();
    // The first name is the clip made for the purpose; the second an older clip that serves until it exists.
    const auto clip = [&audio](std::string_view name, std::string_view fallback)
    {
        Clip found = audio.GetClip(name);
        return found ? found : audio.GetClip(fallback);
    };
    PlaySounds s;
    s.enemyShot = clip("shot", "laser");
    s.enemyDeath = clip("enemy death", "explosion");
    s.brickHit = clip("hit", "bounce");
    s.brickBreak = clip("break", "brick break");
    s.barHit = clip("bar hit", "bounce");
    // Where both names are equal, as here, the second lookup repeats the first, so no other clip
    // stands in for a missing one.
    s.gotItem = clip("item", "item");
    s.turret = clip("turret", "laser");
    s.moduleShot = clip("module shot", "laser");
    s.bomb = clip("bomb", "bomb");
    s.gameOver = clip("game over", "game over");
    s.click = clip("click", "click");
    return s;
}

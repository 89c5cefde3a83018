#pragma once
// The play scene's templates: the laser, the falling item, the two bricks and the two enemies with their
// children (label, look, arrow, turret beam; muzzle), the hit flash and the module shot.

#include "engine/core/Template.h"

#include <vector>

namespace pv
{
class Engine;
}

struct PlayTemplates
{
    pv::Template laser;
    pv::Template item;
    pv::Template hitFlash;
    pv::Template moduleShot;
    /// The common brick first.
    std::vector<pv::Template> bricks;
    std::vector<pv::Template> enemies;

    /// Every template, with the engine's sound clips.
    static PlayTemplates Make(pv::Engine& engine);
};

#pragma once
// The play scene's templates: the laser, the falling item, a brick or an enemy for every kind of the block
// table with their children (label, look, arrow, turret beam; muzzle), the hit flash and the module shot.

#include "engine/core/Template.h"

#include <cstdint>
#include <vector>

class BlockKindTable;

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
    /// One template per brick kind of the block table, in table order (the common brick first), and the
    /// kinds' weights in the same order.
    std::vector<pv::Template> bricks;
    std::vector<std::int32_t> brickWeights;
    /// The same for the enemy kinds.
    std::vector<pv::Template> enemies;
    std::vector<std::int32_t> enemyWeights;

    /// Every template, with the engine's sound clips and the block kinds of its assets (BlockKindTable).
    static PlayTemplates Make(pv::Engine& engine);
    /// The same with the block kinds of a table.
    static PlayTemplates Make(pv::Engine& engine, const BlockKindTable& kinds);
};

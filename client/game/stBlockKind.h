#pragma once
// One kind of block of the marching rows, a line of the block table (assets/blocks.csv): a brick or an
// enemy, its art, its weight in the draw among the kinds of its role, and how it takes damage.

#include <cstdint>
#include <string>

/// What a block is: a numbered brick or an enemy.
enum class EBlockRole
{
    Brick,
    Enemy
};

/// How a block takes damage.
enum class EBlockDamage
{
    Level,  ///< a bounced laser takes off its level, a module shot or a turret beam one hit (bricks)
    Single, ///< every laser, module shot or turret beam takes off one hit, whatever the laser's level
            ///< (bricks)
    Touch   ///< the first touch of a bounced laser, a module shot, a turret beam or a bomb destroys it
            ///< (enemies)
};

struct stBlockKind
{
    EBlockRole eRole = EBlockRole::Brick;
    /// The template's name, which its copies take.
    std::string strName;
    /// The art of its body: assets/art/<strArt>.svg.
    std::string strArt;
    /// A brick's second art, drawn over the body ("" for none).
    std::string strLook;
    /// Its chance among the kinds of its role: weight / the role's total weight.
    std::int32_t iWeight = 1;
    EBlockDamage eDamage = EBlockDamage::Level;
};

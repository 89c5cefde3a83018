#include "client/game/GameLayers.h"

#include <array>
#include <utility>

namespace GameLayers
{

namespace
{
// Who meets whom. A layer-8 laser meets only the bar and the walls, so it falls through the rows to the
// bar; bounced and split lasers bounce off bricks, walls and the bar and enter enemies and laser items;
// lasers never meet lasers; items fall through everything to the bar or the catch area.
constexpr std::array<std::pair<int, int>, 28> kPairs = {{
    {kLaser, kBar},
    {kLaser, kWall},
    {kBouncedLaser, kBar},
    {kBouncedLaser, kWall},
    {kBouncedLaser, kBrick},
    {kBouncedLaser, kEnemy},
    {kBouncedLaser, kLaserItem},
    {kSplitLaser, kBar},
    {kSplitLaser, kWall},
    {kSplitLaser, kBrick},
    {kSplitLaser, kEnemy},
    {kSplitLaser, kLaserItem},
    {kItem, kBar},
    {kItem, kCatchArea},
    {kModuleShot, kBrick},
    {kModuleShot, kWall},
    {kModuleShot, kEnemy},
    {kModuleShot, kLaserItem},
    {kTurretBeam, kBrick},
    {kTurretBeam, kEnemy},
    {kBomb, kBrick},
    {kBomb, kEnemy},
    {kBomb, kLaserItem},
    {kGameOverLine, kBrick},
    {kGameOverLine, kEnemy},
    {kGameOverLine, kLaserItem},
    {kBombWarning, kBrick},
    {kBombWarning, kEnemy},
}};
} // namespace

pv::LayerMatrix PlayMatrix()
{
    pv::LayerMatrix matrix;
    matrix.SetAll(false);
    for (const auto& [a, b] : kPairs)
    {
        matrix.SetInteracts(a, b, true);
    }
    return matrix;
}

} // namespace GameLayers

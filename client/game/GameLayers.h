#pragma once
// Physics layers of the play scene and the one table of which of them meet. Layers 8, 9, 13 and 15 are
// fixed by the game's rules (lasers before and after their first bar contact, laser-item bricks, split
// lasers); the others are this game's scene choices.

#include "engine/physics/LayerMatrix.h"

namespace GameLayers
{
inline constexpr int kDefault = 0;
inline constexpr int kLaser = 8;        ///< a laser that has not bounced off the bar in this life
inline constexpr int kBouncedLaser = 9; ///< a laser that has bounced off the bar
inline constexpr int kBar = 10;         ///< the bar's capsule
inline constexpr int kWall = 11;        ///< left, right and top walls
inline constexpr int kBrick = 12;       ///< bricks (solid, moved by tweens)
inline constexpr int kLaserItem = 13;   ///< a brick turned into a laser item (trigger circle)
inline constexpr int kEnemy = 14;       ///< enemies (trigger circle)
inline constexpr int kSplitLaser = 15;  ///< a laser made by the two-lasers item, until its first bar contact
inline constexpr int kItem = 16;        ///< falling items (trigger)
inline constexpr int kCatchArea = 17;   ///< the area under the bar that removes missed items
inline constexpr int kGameOverLine = 18;
inline constexpr int kModuleShot = 19;  ///< shots of the bar's shooting modules
inline constexpr int kTurretBeam = 20;  ///< a laser item's turret beam (trigger)
inline constexpr int kBomb = 21;        ///< the bomb blast (trigger)
inline constexpr int kBombWarning = 22; ///< the bomb warning area (trigger)

/// The play scene's layer matrix: every pair off except those listed in GameLayers.cpp.
pv::LayerMatrix PlayMatrix();
} // namespace GameLayers

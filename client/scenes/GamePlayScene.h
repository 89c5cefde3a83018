#pragma once
// The play scene "GamePlayScene": the field with its walls, the spawn grid, the bar and its touch control,
// the game-over line, the catch area, the laser pool, the round controller and the score labels.

namespace pv
{
class Scene;
}

namespace GamePlayScene
{
/// The scene's registered name.
inline constexpr const char* kName = "GamePlayScene";
/// Builds the scene's objects.
void Build(pv::Scene& scene);
} // namespace GamePlayScene

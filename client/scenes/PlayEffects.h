#pragma once
// The effects of the play scene, built by the play-scene builder: the scrolling star background, the warping
// grid behind the field, the particle system every burst goes through, the music manager, the guide text
// and the optional frame-rate read-out, plus the grid pushes of the burst templates.
//
// Wiring choices (the game itself calls none of these):
// - The grid object carries GridStatus, so the first play scene's copy lives for the run; each play scene
//   carries a GridScope that builds it (CreateGrid) at its first frame and disables it when the scene ends.
// - Every brick break and enemy death pushes the grid outward at its place through the burst's
//   ExplosionEffect; the bomb's shockwave ring pushes hard where it starts (DressBombRing). Laser and
//   module-shot sparks do not push: they come many times a second.
// - A release of the finger pushes the grid (Demo_Grid); the play screens bind WarpingGrid::PAUSE_STATUS
//   (PlayScreens::BindGridPause).
// - The music dips only in the game-over checker's final step, as MusicController::BGMvolumeDown says.
// - The music manager is made by the camera's AudioPlayer on the first play scene and survives every scene.
// - The frame-rate read-out appears when showFrameRate is set (the desktop's --show-fps).

namespace pv
{
class Scene;
class SceneObject;
} // namespace pv

class ShockwaveScript;
struct PlayTemplates;

namespace PlayEffects
{
/// An outward push on the warping grid.
struct GridPush
{
    float force = 0.0f;  ///< ApplyExplosiveForce's force
    float radius = 0.0f; ///< world units
};
/// A brick that breaks.
inline constexpr GridPush kBrickPush{16.0f, 2.2f};
/// A destroyed enemy.
inline constexpr GridPush kEnemyPush{18.0f, 2.4f};
/// A bomb's blast.
inline constexpr GridPush kBombPush{20.0f, 4.0f};

/// Show the frame-rate read-out in the play scene (set before the scene loads).
inline bool showFrameRate = false;

/// Builds the scene's effects; `camera` is the main camera's object with its AudioPlayer.
void Build(pv::Scene& scene, pv::SceneObject& camera);
/// Makes the bricks' and enemies' bursts push the grid.
void AddGridPushes(PlayTemplates& templates);
/// Makes a shockwave ring push the grid like a bomb.
void DressBombRing(ShockwaveScript& ring);
} // namespace PlayEffects

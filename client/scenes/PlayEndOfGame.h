#pragma once
// The end of a game in the play scene's data: the game-over line's checker, the Time Attack countdown and its
// large last five seconds, the bomb button with its count, the bomb warning area and its image, and the bar's
// bomb blast and shockwave templates. The checker shows the screens' continue and result popups.

namespace pv
{
class Scene;
class SceneObject;
} // namespace pv

namespace PlayScreens
{
struct Parts;
}

namespace PlayEndOfGame
{
/// Object names the other parts of the scene (and tests) find these by.
inline constexpr const char* kBombButtonName = "BombButton";
inline constexpr const char* kBombWarningName = "BombWarning";
inline constexpr const char* kWarningAreaName = "BombWarningArea";
inline constexpr const char* kTimerName = "GameTimer";
inline constexpr const char* kLastFiveName = "LastFiveSeconds";

/// Adds the pieces to a play scene whose field (with its "GameOverLine" and "SwipeBar"), interface canvas
/// ("Canvas") and screens over the field are built.
void Build(pv::Scene& scene, pv::SceneObject& field, const PlayScreens::Parts& screens);
} // namespace PlayEndOfGame

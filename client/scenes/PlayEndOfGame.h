#pragma once
// The end of a game in the play scene's data: the game-over line's checker, the Time Attack countdown and its
// large last five seconds, the continue popup with its two texts, the bomb button with its count, the bomb
// warning area and its image, and the bar's bomb blast and shockwave templates.

namespace pv
{
class Scene;
class SceneObject;
} // namespace pv

namespace PlayEndOfGame
{
/// Object names the other parts of the scene (and tests) find these by.
inline constexpr const char* kContinuePopupName = "ToBeContinuePopup";
inline constexpr const char* kBombButtonName = "BombButton";
inline constexpr const char* kBombWarningName = "BombWarning";
inline constexpr const char* kWarningAreaName = "BombWarningArea";
inline constexpr const char* kTimerName = "GameTimer";
inline constexpr const char* kLastFiveName = "LastFiveSeconds";

/// Adds the pieces to a play scene whose field (with its "GameOverLine" and "SwipeBar") and interface
/// canvas ("Canvas") are built.
void Build(pv::Scene& scene, pv::SceneObject& field);
} // namespace PlayEndOfGame

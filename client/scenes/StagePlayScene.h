#pragma once
// The stage play scene "StagePlayScene": the play scene's field, bar, rows and end of a game, played with the
// chosen stage's rows by a StagePlayManager, with the rows spawned in the top strip and a result panel that
// offers the next stage, the same stage again and the stage list.

namespace pv
{
class Scene;
}

namespace StagePlayScene
{
/// The scene's registered name.
inline constexpr const char* kName = "StagePlayScene";
/// Object names tests find the pieces by.
inline constexpr const char* kResultPopupName = "StageResultPopup";
/// Builds the scene's objects.
void Build(pv::Scene& scene);
} // namespace StagePlayScene

#pragma once
// The stage list "StageListScene": the run's StageManager, one StageBatch button per stage of the shipped
// table in a scrolling grid (each shows the stage's number, whether it was ever cleared and its best score),
// and a button back to the lobby.

namespace pv
{
class Scene;
}

namespace StageListScene
{
/// The scene's registered name.
inline constexpr const char* kName = "StageListScene";
/// The lobby's scene, where the back button goes.
inline constexpr const char* kLobbyName = "LobyScene";
/// Builds the scene's objects.
void Build(pv::Scene& scene);
} // namespace StageListScene

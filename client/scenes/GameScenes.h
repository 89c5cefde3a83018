#pragma once
// The registry of the game's scenes: every scene builder of this folder is registered here by name (the
// runner adds its stress scene).

namespace pv
{
class Engine;
}

namespace GameScenes
{
/// The scene a run opens when none is named.
inline constexpr const char* kDefaultScene = "LobyScene";
/// Registers every scene of the game with the engine.
void RegisterGameScenes(pv::Engine& engine);
} // namespace GameScenes

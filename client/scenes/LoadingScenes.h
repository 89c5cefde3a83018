#pragma once
// The two loading scenes, "ChallengeMode" and "TimeAttackMode": the game's title and the mode, a progress
// bar that follows the background load of the play scene, an animated "Loading" text and a tip. The lobby
// opens them with the scene parameter "mode"; a scene opened without one sets its own mode.

namespace pv
{
class Scene;
}

namespace LoadingScenes
{
inline constexpr const char* kChallengeName = "ChallengeMode";
inline constexpr const char* kTimeAttackName = "TimeAttackMode";

/// Builds "ChallengeMode" (mode "Challenge").
void BuildChallengeMode(pv::Scene& scene);
/// Builds "TimeAttackMode" (mode "Time Attack").
void BuildTimeAttackMode(pv::Scene& scene);
} // namespace LoadingScenes

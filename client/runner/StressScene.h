#pragma once
// "StressScene": the play scene at its busiest, for the benchmark of a whole frame and the test that checks
// what such a frame shows. It is the play scene "GamePlayScene" with its templates, plus a StressDriver that
// fills the field and keeps it busy. Two of the scene's values change so that the busy state holds: the
// round controller places no rows of its own and blocks march once and then stand (the field stays full and
// no game ends), and fresh lasers pass the bar instead of levelling up on it (so none of them breaks a brick:
// a brick hit makes a new copy of the hit flash, which the play scene's rules want, and the state drifts).

namespace pv
{
class Scene;
}

namespace StressScene
{
/// The scene's registered name.
inline constexpr const char* kName = "StressScene";
/// Builds the scene's objects.
void Build(pv::Scene& scene);
} // namespace StressScene

#pragma once
// The facts of one run of the game, gathered frame by frame and written as one JSON object: game facts only
// (no wall-clock figures), so the same seed and inputs give the same report, byte for byte.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class GameOverChecker;
class StagePlayManager;

namespace pv
{
class Engine;
}

class RunReport
{
public:
    /// Takes the per-frame measures (maxima) after a frame.
    void AfterFrame(const pv::Engine& engine);
    /// The report now.
    nlohmann::ordered_json ToJson(const pv::Engine& engine) const;
    /// Brings the fields that the ranking submission's answer decides up to date in a report taken earlier:
    /// "inputrank_answered", "inputrank_rank" and the screens' "weekly_rank".
    static void UpdateAnswer(nlohmann::ordered_json& report);
    /// Where the game stands: "playing", "continue_offered" (the continue popup shows, unanswered) or
    /// "game_over" (its final score is saved, or a stage has ended).
    static std::string_view GameState(const pv::Engine& engine);
    /// The same, from the scene's stage manager (null outside a stage game) and game-over checker.
    static std::string_view GameState(const StagePlayManager* stage, const GameOverChecker* checker);
    static constexpr std::string_view kStatePlaying = "playing";
    static constexpr std::string_view kStateContinueOffered = "continue_offered";
    static constexpr std::string_view kStateGameOver = "game_over";

    /// Frames seen.
    std::int64_t Frames() const { return m_frames; }

    /// Game seconds between two points of the score timeline.
    static constexpr double kTimelineStep = 10.0;

private:
    void SampleTimeline(const pv::Engine& engine);

    std::int64_t m_frames = 0;
    double m_nextSample = 0.0;
    std::vector<std::pair<double, std::int64_t>> m_timeline; ///< (game seconds, score)
    int m_maxLasersInFlight = 0;
    std::size_t m_maxLiveObjects = 0;
};

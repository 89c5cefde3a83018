#pragma once
// Fills the result popup ("Result Poopup"): this game's points by kind, its score, the stored best of the
// mode, the new-record marker (also for a score that only equals the best stored before the game), and the
// player's weekly rank with its medal once the server has answered the end-of-game submission. A rank that
// arrives before the popup is first shown is kept and shown then.

#include "client/game/ResultScreen.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pv
{
class SceneObject;
class UILabel;
} // namespace pv

namespace GameCore
{
class ResultController : public pv::Component, public ResultScreen
{
public:
    /// The result popup's object name; the score keeper finds the popup by it.
    static constexpr const char* kObjectName = "Result Poopup";
    /// The rank label until the rank arrives.
    static constexpr const char* kRankPending = "...";
    /// Medal colours of ranks 1, 2 and 3 (the lobby's).
    static constexpr pv::Color kGold{1.0f, 0.8431373f, 0.0f, 1.0f};
    static constexpr pv::Color kSilver{0.7529412f, 0.7529412f, 0.7529412f, 1.0f};
    static constexpr pv::Color kBronze{0.8039216f, 0.4980392f, 0.1960784f, 1.0f};

    // ---- scene fields -------------------------------------------------------------------------------
    pv::Ref<pv::UILabel> bouncedLasersValue;
    pv::Ref<pv::UILabel> killedEnemiesValue;
    pv::Ref<pv::UILabel> breakedBricksValue;
    pv::Ref<pv::UILabel> totalScoreValue;
    pv::Ref<pv::UILabel> globalRankingValue;
    pv::Ref<pv::UILabel> highestScoreValue;
    /// Shown when the game's score reaches the best stored before the game.
    pv::Ref<pv::SceneObject> NewRecord;
    /// The medal, an image, for weekly ranks 1 to 3.
    pv::Ref<pv::SceneObject> myRankObj;
    /// Sprites of the gold, silver and bronze medals.
    std::string myRankImage01;
    std::string myRankImage02;
    std::string myRankImage03;

    /// The weekly rank from the end-of-game reply: the rank in decimal and its medal (none past 3).
    void setResultData(std::int32_t globalRank) override;
    /// The rank received, if any.
    std::optional<std::int32_t> Rank() const { return m_rank; }
    /// Whether this game's score earns the new-record marker: it reaches the best stored before the game.
    static bool IsNewRecord();

    /// First showing: the points, the score, the best stored (by now including this game's), the marker,
    /// the rank or "...".
    void OnCreate() override;
    /// The best and the marker again, a frame later.
    void OnStart() override;

private:
    void ShowBestAndRecord();
    void ShowRank();

    std::optional<std::int32_t> m_rank;
};
} // namespace GameCore

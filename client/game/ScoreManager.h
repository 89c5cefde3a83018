#pragma once
// The score keeper: the score of the game in progress, what the player has done over all games (lasers
// bounced off the bar, enemies destroyed, bricks broken) and the two score labels of the play scene. All
// state but the labels is class-wide (kept in RoundState): it lives for the whole run and is read by the
// result screen.
//
// At the end of a game (SaveFinalScore, once per game) it saves the totals, stores a beaten best of the
// mode with the game's three play times, and submits the mode's stored best to the weekly ranking; the
// reply gives the player's weekly rank to the result screen and may start a new ranking week, which clears
// both modes' stored bests. Scores are arbitrary-precision in memory; the store holds 32-bit integers, so a
// score or total beyond that range is stored as the largest (or least) 32-bit value, with a log line.

#include "client/core/BigInt.h"
#include "client/core/CDefine.h"
#include "client/game/RoundState.h"
#include "client/online/DateTime.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CWebManager;

namespace pv
{
class UILabel;
}

class ScoreManager : public pv::Component
{
public:
    /// The settings keys of one mode's stored best.
    struct ModeKeys
    {
        const SettingKey& best;
        const SettingKey& normalTimer;
        const SettingKey& scaledTimer;
        const SettingKey& serverTimer;
        std::int32_t modeType; ///< "modetype" of the ranking: 0 Challenge, 1 Time Attack
    };
    static const ModeKeys kChallengeKeys;
    static const ModeKeys kTimeAttackKeys;
    /// The result screen's object, which receives the weekly rank.
    static constexpr const char* kResultPopupName = "Result Poopup";

    // ---- scene fields -------------------------------------------------------------------------------
    /// "Best : " followed by the best score (the prefix in the player's language).
    pv::Ref<pv::UILabel> highScoreDisplay;
    /// "Score : " followed by the current score (the prefix in the player's language).
    pv::Ref<pv::UILabel> scoreDisplay;

    // ---- class-wide state: names of the fields of RoundState::current.score --------------------------
    static inline BigInt& totalScore = RoundState::current.score.totalScore;
    static inline BigInt& bouncedLaser = RoundState::current.score.bouncedLaser;
    static inline BigInt& killedEnemies = RoundState::current.score.killedEnemies;
    static inline BigInt& breakedBricks = RoundState::current.score.breakedBricks;
    static inline BigInt& totalBouncedLaser = RoundState::current.score.totalBouncedLaser;
    static inline BigInt& totalKilledEnemies = RoundState::current.score.totalKilledEnemies;
    static inline BigInt& totalBreakedBricks = RoundState::current.score.totalBreakedBricks;
    /// Game clock and real-time clock at the start of the game, seconds.
    static inline float& normalSTime = RoundState::current.score.normalSTime;
    static inline float& scaledSTime = RoundState::current.score.scaledSTime;
    /// Server time at the start of the game.
    static inline DateTime& serverSTime = RoundState::current.score.serverSTime;
    /// Whether the server clock had a base at the start of the game. When its first base comes during the
    /// game, the start is taken again on that base, so the stored span is the game's time on one clock.
    static inline bool& bServerTimeAtStart = RoundState::current.score.bServerTimeAtStart;
    /// The best score stored for the current mode, as read at the start of the game (0 once a new
    /// ranking week has cleared the stored bests during the game).
    static inline BigInt& savedHighScore = RoundState::current.score.savedHighScore;
    static inline std::string& sKeyString = RoundState::current.score.sKeyString;
    static inline std::string& sChallengeModeFinalScore = RoundState::current.score.sChallengeModeFinalScore;
    static inline std::string& sTimeAttackModeFinalScore =
        RoundState::current.score.sTimeAttackModeFinalScore;
    /// True once this game's final score has been saved (reset when a game starts).
    static inline bool& bFinalScoreSaved = RoundState::current.score.bFinalScoreSaved;
    /// "inputrank" submissions sent at the end of this game (0 or 1).
    static inline std::int32_t& iRankSubmissions = RoundState::current.score.iRankSubmissions;
    /// True once an answer to this game's submission has reached the reply handler.
    static inline bool& bRankAnswered = RoundState::current.score.bRankAnswered;
    /// The weekly rank that answer gave, when it read.
    static inline std::optional<std::int32_t>& iAnsweredRank = RoundState::current.score.iAnsweredRank;

    /// Adds points under a clause: "Laser", "Enemy" and "Brick" also count one event in the all-game totals
    /// and report an achievement whose threshold the new total reaches; any other clause only adds points.
    static void AddScore(const std::string& scoreClause, const BigInt& getScore);
    /// The end of a game: totals, a beaten best with its play times, the ranking submission. Runs once per
    /// game (a later call is logged and does nothing); a game of neither mode stores and sends nothing.
    static void SaveFinalScore();
    /// Writes the three totals to the settings store (through SaveNewTotalScore).
    static void SaveTotalScore();
    static void SaveNewTotalScore();
    /// Reads the three totals from the settings store.
    static void LoadSavedTotalScore();
    /// The reply handler of the ranking submission: the "USERRANKDATA" record's "ThisWeekRank" goes to the
    /// result screen and its "Weekly" to the week rule. A missing result screen or a rank that is not a
    /// number is skipped (logged); the week rule runs all the same.
    static void ResponseRangeRankingData(const std::string& data);

    /// The stored form of a score or total: the value, clamped to the 32-bit range (logged when clamped).
    static std::int32_t ToStoredInt(const BigInt& value, std::string_view what);
    /// Seconds to the nearest whole second, halves to the even neighbour (clamped to 32 bits; NaN gives 0).
    static std::int32_t WholeSeconds(float seconds);
    /// An elapsed span as the date and time that long after 0001-01-01 00:00:00, "yyyy-MM-dd HH:mm:ss"
    /// (whole seconds; a negative span counts as 0).
    static std::string ServerSpanText(Ticks span);
    /// The game's span on the server clock: from its start to now, both read on the same base.
    static Ticks ServerSpan(const CWebManager& web);
    /// The keys of the mode being played, or nullptr when the game is of neither mode.
    static const ModeKeys* CurrentModeKeys();

    /// Brings the score labels of the game in play up to date at once: the clock stops at a game's end, so
    /// points of its last step would otherwise never show.
    static void ShowFinalScore();

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    /// Once the week key differs from the one stored when the game began, the stored bests were cleared
    /// for a new ranking week: the best to beat is 0.
    static bool ForgetClearedBest();
    static void SubmitBest(const ModeKeys& keys);
    static void DeliverWeeklyRank(std::int32_t rank);
    /// The walk over a ranking reply's records (defined with the reply reader, in the source).
    struct RankingReply;
    static void StoreBest(const ModeKeys& keys, std::int32_t normalTime, std::int32_t realTime,
                          const std::string& serverTime);
    void ShowScore();
    void ShowBest(const BigInt& best);

    static inline std::int32_t& s_iWeekAtStart = RoundState::current.score.iWeekAtStart;
    static inline pv::Ref<ScoreManager> s_current;
    BigInt m_shownScore = 0;
    bool m_labelsShown = false;
    /// The labels' prefixes in the player's language ("Score : " and "Best : " in English).
    std::string m_scorePrefix = "Score : ";
    std::string m_bestPrefix = "Best : ";
};

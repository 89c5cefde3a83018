/*
 * Gathers the facts of a run and writes them as one JSON object. AfterFrame keeps what cannot be
 * read back later: the frame count, two maxima and a score sample for each ten game seconds.
 * ToJson joins these with the game's static counters and what it finds in the scene when called,
 * then lets UpdateAnswer fill in the ranking fields. UpdateAnswer can run again on a stored
 * report, as the answer may come later.
 */
#include "client/runner/RunReport.h"

#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameManager.h"
#include "client/game/GameOverChecker.h"
#include "client/game/GameStats.h"
#include "client/game/ScoreManager.h"
#include "client/game/StagePlayManager.h"
#include "client/game/StageRecords.h"
#include "client/game/SwipeBarController.h"
#include "client/scenes/PlayScreens.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <climits>

namespace
{
/// A whole number as a JSON number when it fits in 64 bits, else as its decimal text.
nlohmann::ordered_json Number(const BigInt& value)
{
    // The largest score written as a number is 9223372036854775807; one more comes out as a
    // string, so a reader must accept both types.
    if (const std::optional<std::int64_t> number =
            BigIntToInt64(value)) // not fits_slong_p: long may be 32 bits
        return *number;
    return BigIntText::ToDecimal(value);
}

const char* ReasonText(GameOverChecker::EEndReason reason)
{
    switch (reason)
    {
    case GameOverChecker::EEndReason::Line:
        return "line";
    case GameOverChecker::EEndReason::Time:
        return "time";
    case GameOverChecker::EEndReason::StageCleared:
        return "stage_cleared";
    case GameOverChecker::EEndReason::None:
        break;
    }
    return nullptr;
}

// Unlike ReasonText this never gives null: Playing leaves the switch for the final return, so the
// result can go straight into the report.
const char* StageResultText(StagePlayManager::EStageResult result)
{
    switch (result)
    {
    case StagePlayManager::EStageResult::Cleared:
        return "cleared";
    case StagePlayManager::EStageResult::Failed:
        return "failed";
    case StagePlayManager::EStageResult::Missing:
        return "missing";
    case StagePlayManager::EStageResult::Playing:
        break;
    }
    return "playing";
}

/// The stored best of the game's mode (a stage's best for a stage game), or null for neither.
nlohmann::ordered_json BestStored(bool stage)
{
    if (stage)
        return StageRecords::Read(StagePlayManager::iPlayingStage).value_or(stStageRecord{}).iBestScore;
    if (const ScoreManager::ModeKeys* keys = ScoreManager::CurrentModeKeys())
        return CDefine::GetSettingInt(keys->best);
    return nullptr;
}
} // namespace

std::string_view RunReport::GameState(const pv::Engine& engine)
{
    return GameState(engine.FindObjectOfType<StagePlayManager>(), engine.FindObjectOfType<GameOverChecker>());
}

// The stage pointer only tells which rule applies, as the result itself is static. A stage game
// ignores bFinalScoreSaved, so it still counts as playing until its result is set.
std::string_view RunReport::GameState(const StagePlayManager* stage, const GameOverChecker* checker)
{
    // A stage game is over once the stage has its result (a frame after its final score is saved).
    if (stage != nullptr ? StagePlayManager::eResult != StagePlayManager::EStageResult::Playing
                         : ScoreManager::bFinalScoreSaved)
        return kStateGameOver;
    // Asked after the game-over test, so a finished game wins over an offer that is still up.
    if (checker != nullptr && checker->IsContinueOffered())
        return kStateContinueOffered;
    return kStatePlaying;
}

void RunReport::AfterFrame(const pv::Engine& engine)
{
    ++m_frames;
    SampleTimeline(engine);
    if (const CObjectPoolingManager* pool = CObjectPoolingManager::instance())
        m_maxLasersInFlight = std::max(m_maxLasersInFlight, pool->CountActive());
    m_maxLiveObjects = std::max(m_maxLiveObjects, engine.GetObjectCount());
}

// Adds at most one point a call, labelled with the planned time. A first call at 0.02 s stores (0,
// score) and plans 10; if the clock then jumps to 35, the next three calls store 10, 20 and 30,
// each with the score at that call.
void RunReport::SampleTimeline(const pv::Engine& engine)
{
    const double now = engine.GetClock().GetTime();
    if (now < m_nextSample)
        return;
    const BigInt& score = ScoreManager::totalScore;
    // A score too big for 64 bits is stored as INT64_MAX, so the timeline holds plain numbers
    // only, unlike Number.
    m_timeline.emplace_back(m_nextSample, BigIntToInt64(score).value_or(INT64_MAX));
    // Steps from the planned time, not from now, so late frames do not make the points drift.
    m_nextSample += kTimelineStep;
}

nlohmann::ordered_json RunReport::ToJson(const pv::Engine& engine) const
{
    const CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    nlohmann::ordered_json report;
    report["rows_spawned"] = GameStats::rowsSpawned;
    report["lasers_fired"] = GameStats::lasersFired;
    report["laser_bar_contacts"] = GameStats::laserBarContacts;
    report["max_lasers_in_flight"] = m_maxLasersInFlight;
    report["pool_size"] = pool != nullptr ? pool->poolingObjectsList.size() : 0;
    report["score"] = Number(ScoreManager::totalScore);
    const std::string_view state = GameState(engine);
    const bool stage = engine.FindObjectOfType<StagePlayManager>() != nullptr;
    report["state"] = state;
    report["best_stored"] = BestStored(stage);
    report["continues"] = GameManager::isGameContinuedCount;
    // The end reason is read only when play has stopped; a continue offer therefore reports its
    // reason too.
    const char* reason = state != kStatePlaying ? ReasonText(GameOverChecker::eEndReason) : nullptr;
    report["game_over_reason"] =
        reason != nullptr ? nlohmann::ordered_json(reason) : nlohmann::ordered_json();
    report["inputrank_sent"] = ScoreManager::iRankSubmissions > 0;
    // Placeholders: ordered_json keeps keys in the order they were added, so these two fix their
    // place here and UpdateAnswer only replaces the values.
    report["inputrank_answered"] = false;
    report["inputrank_rank"] = nullptr;
    report["game_over"] = GameManager::isGameOver;
    report["time_scale"] = engine.GetClock().GetTimeScale();
    report["game_seconds"] = engine.GetClock().GetTime();
    report["frames"] = m_frames;
    report["bricks_broken"] = GameStats::bricksBroken;
    report["enemies_destroyed"] = GameStats::enemiesDestroyed;
    report["laser_items"] = GameStats::laserItems;
    report["items_dropped"] = GameStats::itemsDropped;
    report["items_caught"] = GameStats::itemsCaught;
    report["module_shots"] = GameStats::moduleShots;
    report["turret_beams"] = GameStats::turretBeams;
    report["live_objects"] = engine.GetObjectCount();
    report["max_live_objects"] = m_maxLiveObjects;
    const SwipeBarController* bar = engine.FindObjectOfType<SwipeBarController>();
    report["bar_x"] = bar != nullptr ? nlohmann::ordered_json(bar->GetTransform().GetPosition().x) : nullptr;
    nlohmann::ordered_json timeline = nlohmann::ordered_json::array();
    // Each point becomes a two-element array, such as [10.0, 250].
    for (const auto& [seconds, score] : m_timeline)
        timeline.push_back({seconds, score});
    report["score_timeline"] = std::move(timeline);
    report["screens"] = PlayScreens::Report();
    if (stage)
    {
        report["stage"] = StagePlayManager::iPlayingStage;
        report["stage_result"] = StageResultText(StagePlayManager::eResult);
    }
    UpdateAnswer(report);
    return report;
}

void RunReport::UpdateAnswer(nlohmann::ordered_json& report)
{
    const bool answered = ScoreManager::iRankSubmissions > 0 && ScoreManager::bRankAnswered;
    report["inputrank_answered"] = answered;
    // Three outcomes: no answer gives false and null, an answer without a rank gives true and
    // null, an answer with rank 12 gives true and 12.
    report["inputrank_rank"] = answered && ScoreManager::iAnsweredRank
                                   ? nlohmann::ordered_json(*ScoreManager::iAnsweredRank)
                                   : nlohmann::ordered_json();
    // Only this screen entry is refreshed; the others keep what they held when the report was
    // taken.
    report["screens"]["weekly_rank"] = PlayScreens::Report()["weekly_rank"];
}

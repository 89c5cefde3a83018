/*
 * Keeps the score of the game in play, shows it, and settles it at the end. OnStart zeroes the
 * counters and records the clocks, the ranking week and the stored best; AddScore then adds
 * points, and OnPhysicsStep brings the labels up to date. SaveFinalScore runs once per game: it
 * stores the totals, stores a better best with its times, and submits to the ranking, whose reply
 * comes back through ResponseRangeRankingData. Most of this state is class-wide, so it is
 * reachable without a live component; s_current is needed only for the labels.
 */
#include "client/game/ScoreManager.h"

#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/game/AutoPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/ResultScreen.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/online/PendingRankSubmissions.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AnalyticsManager.h"
#include "client/tables/CAchieveControl.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const std::string kTimeAttackBestKey = "TimeAttack Best : ";

// Asks for the achievement that belongs to the given total and reports it as fully reached. An
// empty id means there is nothing to report for this total.
void ReportAchievement(stAchieve::e_Type type, const BigInt& total)
{
    CAchieveControl& achievements = CSingleton<CAchieveControl>::Instance();
    const std::string id = achievements.GetAchieveID(type, 0, total);
    if (!id.empty())
        achievements.SocialReportProgress(id, 100.0);
}

// The settings store holds 32-bit integers, while the running totals are unbounded, so values are
// widened here and narrowed again by ToStoredInt.
BigInt StoredBigInt(const SettingKey& key)
{
    return MakeBigInt(CDefine::GetSettingInt(key));
}
} // namespace

// Nested so that the reply parsing can use the class-wide members of ScoreManager, such as
// iAnsweredRank, directly.
struct ScoreManager::RankingReply
{
    static void ReadRecord(const ReplyReader::Member& member, std::size_t index);
    static void ReadUserRankData(const ReplyReader::Record& record);
};

// The order is best score, game-clock time, real time, server time, and last the mode number sent
// with a ranking submission: 0 for Challenge, 1 for Time Attack.
const ScoreManager::ModeKeys ScoreManager::kChallengeKeys{
    CDefine::KEY_BEST, CDefine::KEY_NORMAL_TIMER, CDefine::KEY_SCALED_TIMER, CDefine::KEY_SERVER_TIMER, 0};
const ScoreManager::ModeKeys ScoreManager::kTimeAttackKeys{
    CDefine::KEY_TIMEATTACK_BEST, CDefine::KEY_TIMEATTACK_NORMAL_TIMER, CDefine::KEY_TIMEATTACK_SCALED_TIMER,
    CDefine::KEY_TIMEATTACK_SERVER_TIMER, 1};

// ---- scoring ---------------------------------------------------------------------------------------------

void ScoreManager::AddScore(const std::string& scoreClause, const BigInt& getScore)
{
    totalScore += getScore;
    // A demo game of the lobby's attract mode counts its own score only: no all-game totals, no
    // achievements for the player.
    if (AutoPlayer::attract)
        return;
    // The two counters differ in kind: the total counts events and the other sums points. A bar
    // contact worth 3 points adds 1 to totalBouncedLaser and 3 to bouncedLaser. A clause that
    // matches none of the three names still counts in totalScore.
    if (scoreClause == "Laser")
    {
        ++totalBouncedLaser;
        bouncedLaser += getScore;
        CDefine::TOTALBOUNCE = totalBouncedLaser;
        ReportAchievement(stAchieve::e_Type::laser, totalBouncedLaser);
    }
    else if (scoreClause == "Enemy")
    {
        ++totalKilledEnemies;
        killedEnemies += getScore;
        CDefine::TOTALKILL = totalKilledEnemies;
        ReportAchievement(stAchieve::e_Type::enemies, totalKilledEnemies);
    }
    else if (scoreClause == "Brick")
    {
        ++totalBreakedBricks;
        breakedBricks += getScore;
        CDefine::TOTALBRICKS = totalBreakedBricks;
        ReportAchievement(stAchieve::e_Type::bricks, totalBreakedBricks);
    }
}

// ---- stored values ---------------------------------------------------------------------------------------

std::int32_t ScoreManager::ToStoredInt(const BigInt& value, std::string_view what)
{
    // Values outside the range are pinned to the nearest limit instead of wrapping: 3000000000 is
    // stored as 2147483647, with a warning in the log.
    if (const std::optional<std::int32_t> fits = BigIntToInt32(value))
        return *fits;
    const std::int32_t clamped =
        value > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    pv::Log::Warning("ScoreManager: " + std::string(what) + " " + BigIntText::ToDecimal(value) +
                     " is beyond the 32-bit store; stored as " + std::to_string(clamped));
    return clamped;
}

std::int32_t ScoreManager::WholeSeconds(float seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double value = seconds;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // The clamp has to come before the cast, since converting a double outside the integer's range
    // is undefined behaviour. Infinities end at the limits too.
    return static_cast<std::int32_t>(std::clamp(whole, kMin, kMax));
}

std::string ScoreManager::ServerSpanText(Ticks span)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::max(span, Ticks{0}));
    return DateTime(std::chrono::duration_cast<Ticks>(seconds)).ToString();
}

// Length of the game by the server clock. When the clock gained its base only after the start, the
// start is worked out again from the real-time reading taken in OnStart, so both ends use the same
// base.
Ticks ScoreManager::ServerSpan(const CWebManager& web)
{
    // A first base that came during the game would put a jump from the least date into the span.
    const DateTime start =
        bServerTimeAtStart || !web.HasServerTime() ? serverSTime : web.GetServerTimeAt(scaledSTime);
    return web.GetServerTime() - start;
}

// Null means the game is of neither mode, and callers must check for it. Challenge wins if both
// flags are set.
const ScoreManager::ModeKeys* ScoreManager::CurrentModeKeys()
{
    if (GameManager::isChallengeMode)
        return &kChallengeKeys;
    if (GameManager::isTimeAttackMode)
        return &kTimeAttackKeys;
    return nullptr;
}

void ScoreManager::LoadSavedTotalScore()
{
    totalBouncedLaser = StoredBigInt(CDefine::KEY_TOTAL_BOUNCED);
    totalKilledEnemies = StoredBigInt(CDefine::KEY_TOTAL_KILLED);
    totalBreakedBricks = StoredBigInt(CDefine::KEY_TOTAL_BRICKS);
}

void ScoreManager::SaveTotalScore()
{
    SaveNewTotalScore();
}

void ScoreManager::SaveNewTotalScore()
{
    CDefine::SetSettingInt(CDefine::KEY_TOTAL_BOUNCED,
                           ToStoredInt(totalBouncedLaser, "the bounced-laser total"));
    CDefine::SetSettingInt(CDefine::KEY_TOTAL_KILLED, ToStoredInt(totalKilledEnemies, "the enemy total"));
    CDefine::SetSettingInt(CDefine::KEY_TOTAL_BRICKS, ToStoredInt(totalBreakedBricks, "the brick total"));
}

// Returns true once per change of the stored week, because the new week is remembered at once.
// From then on the best read at the start no longer counts, and any score above zero beats it.
bool ScoreManager::ForgetClearedBest()
{
    if (CDefine::GetSettingInt(CDefine::KEY_WEEK) == s_iWeekAtStart)
        return false;
    s_iWeekAtStart = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    savedHighScore = 0;
    // During play the best label falls back to the current score; after the game is over it is
    // left alone.
    if (ScoreManager* current = s_current.Get(); current != nullptr && !GameManager::isGameOver)
        current->ShowBest(totalScore);
    return true;
}

// ---- the end of a game -----------------------------------------------------------------------------------

void ScoreManager::SaveFinalScore()
{
    if (bFinalScoreSaved)
    {
        pv::Log::Warning("ScoreManager: this game's final score is already saved");
        return;
    }
    // Set before the early returns below, so a demo game or a game of neither mode also counts as
    // saved and a second call does nothing.
    bFinalScoreSaved = true;
    ShowFinalScore();
    if (AutoPlayer::attract)
    {
        pv::Log::Info("ScoreManager: a demo game; no best, totals or ranking to save");
        return;
    }
    const ModeKeys* keys = CurrentModeKeys();
    pv::Engine* engine = pv::Engine::Current();
    if (keys == nullptr || engine == nullptr)
    {
        pv::Log::Info("ScoreManager: a game of neither mode; no best, totals or ranking to save");
        return;
    }
    // The totals are written whether or not this game beat the best.
    SaveTotalScore();
    const pv::Clock& clock = engine->GetClock();
    // Both times are differences from the readings taken in OnStart, so they cover this game
    // alone.
    const std::int32_t normalTime = WholeSeconds(static_cast<float>(clock.GetTime()) - normalSTime);
    const std::int32_t realTime = WholeSeconds(static_cast<float>(clock.GetRealTime()) - scaledSTime);
    const CWebManager* web = CSingletonScene<CWebManager>::newInstance();
    const std::string serverTime = ServerSpanText(web != nullptr ? ServerSpan(*web) : Ticks{0});
    // Must precede the comparison. With a best of 900 from the old week and a score of 500, the
    // best drops to 0 first and the 500 is stored; the other way round it would be lost.
    ForgetClearedBest();
    // An equal score does not replace the best, so the times of the earlier game stay.
    if (totalScore > savedHighScore)
        StoreBest(*keys, normalTime, realTime, serverTime);
    if (AnalyticsManager* analytics = CSingletonScene<AnalyticsManager>::newInstance())
        analytics->Log("Check_Global_Ranking", "Result Window", std::int32_t{1});
    // Comes after StoreBest because the submission carries the stored best, which must already
    // include this game.
    SubmitBest(*keys);
}

void ScoreManager::SubmitBest(const ModeKeys& keys)
{
    CWebManager* web = CSingletonScene<CWebManager>::newInstance();
    if (web == nullptr)
        return;
    // The form carries the mode's stored best and its times, not this game's score. It is kept until the
    // server has it, and goes again when the server answers after a failure, whatever screen shows then.
    bRankAnswered = false;
    iAnsweredRank.reset();
    // The callback is a class-wide function, so a reply can still be handled after this play scene
    // and its component are gone.
    web->PendingRanks().Submit(keys.modeType, &ScoreManager::ResponseRangeRankingData);
    ++iRankSubmissions;
}

void ScoreManager::ResponseRangeRankingData(const std::string& data)
{
    // Set before parsing: an unreadable reply also counts as answered, and iAnsweredRank then
    // stays empty.
    bRankAnswered = true;
    const std::optional<ReplyReader> reply = ReplyReader::Parse(data);
    if (!reply)
    {
        pv::Log::Error("ScoreManager: the ranking reply is not JSON");
        return;
    }
    for (std::size_t m = 0; m < reply->Count(); ++m)
    {
        // Format errors are caught at two levels. One inside a record costs that record only,
        // handled in ReadRecord; one in reaching the member costs that member, and the loop goes
        // on.
        try
        {
            const ReplyReader::Member member = reply->At(m);
            for (std::size_t r = 0; r < member.Count(); ++r)
                RankingReply::ReadRecord(member, r);
        }
        catch (const ReplyFormatError& error)
        {
            pv::Log::Error(std::string("ScoreManager: a ranking reply member skipped: ") + error.what());
        }
    }
}

void ScoreManager::RankingReply::ReadRecord(const ReplyReader::Member& member, std::size_t index)
{
    try
    {
        const ReplyReader::Record record = member.At(index);
        if (record.Section() == "USERRANKDATA")
            ReadUserRankData(record);
    }
    catch (const ReplyFormatError& error)
    {
        pv::Log::Error(std::string("ScoreManager: a ranking record skipped: ") + error.what());
    }
}

// Hands the rank to the result screen, found by object name and then by its interface. The screen
// may be absent when a late reply arrives; the rank is then only logged here, though the caller
// has already kept it in iAnsweredRank.
void ScoreManager::DeliverWeeklyRank(std::int32_t rank)
{
    pv::Engine* engine = pv::Engine::Current();
    const pv::SceneObject* popup = engine != nullptr ? engine->Find(kResultPopupName) : nullptr;
    ResultScreen* result = popup != nullptr ? popup->GetComponent<ResultScreen>() : nullptr;
    if (result == nullptr)
    {
        pv::Log::Info("ScoreManager: no \"" + std::string(kResultPopupName) + "\" to show weekly rank " +
                      std::to_string(rank));
        return;
    }
    result->setResultData(rank);
}

void ScoreManager::RankingReply::ReadUserRankData(const ReplyReader::Record& record)
{
    const std::string rankText = record.Text("ThisWeekRank");
    const std::optional<std::int32_t> rank = ReplyReader::ParseInt32(rankText);
    // At most 32 characters of the bad text are logged, which bounds the message whatever the
    // server sent.
    if (!rank)
        pv::Log::Error("ScoreManager: \"ThisWeekRank\" is not a number: \"" + rankText.substr(0, 32) + "\"");
    else
    {
        iAnsweredRank = *rank;
        DeliverWeeklyRank(*rank);
    }
    // Runs even when the rank was unreadable, since the week check does not depend on it. A new
    // week makes the best in memory obsolete.
    if (CRankingWeek::Apply(record) == CRankingWeek::EWeekCheck::NewWeek)
        ForgetClearedBest();
}

// Writes the score and its three times together, so the stored times describe the game that set
// the best. The keys decide which mode's record is replaced.
void ScoreManager::StoreBest(const ModeKeys& keys, std::int32_t normalTime, std::int32_t realTime,
                             const std::string& serverTime)
{
    CDefine::SetSettingInt(keys.best, ToStoredInt(totalScore, "the score"));
    CDefine::SetSettingInt(keys.normalTimer, normalTime);
    CDefine::SetSettingInt(keys.scaledTimer, realTime);
    CDefine::SetSettingText(keys.serverTimer, serverTime);
}

// ---- the play scene --------------------------------------------------------------------------------------

void ScoreManager::OnCreate()
{
    // A new play scene is a new game, also before its first frame.
    bFinalScoreSaved = false;
    iRankSubmissions = 0;
    bRankAnswered = false;
    iAnsweredRank.reset();
}

void ScoreManager::OnStart()
{
    // Lets the class-wide functions reach this scene's labels.
    s_current = this;
    bFinalScoreSaved = false;
    iRankSubmissions = 0;
    bRankAnswered = false;
    iAnsweredRank.reset();
    bouncedLaser = 0;
    killedEnemies = 0;
    breakedBricks = 0;
    totalScore = 0;
    const pv::Clock& clock = GetEngine().GetClock();
    // Baselines for the play times: SaveFinalScore subtracts them from later readings of the same
    // two clocks.
    normalSTime = static_cast<float>(clock.GetTime());
    scaledSTime = static_cast<float>(clock.GetRealTime());
    if (const CWebManager* web = CSingletonScene<CWebManager>::newInstance())
    {
        serverSTime = web->GetServerTime();
        // Remembered because a time read without a base cannot be compared with one read after the
        // base arrives; ServerSpan uses this flag to choose its start.
        bServerTimeAtStart = web->HasServerTime();
    }
    s_iWeekAtStart = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    const CLanguageControl& texts = CSingleton<CLanguageControl>::Instance();
    m_scorePrefix = texts.GetReadingTextOr(TextCode::kHudScorePrefix, "Score : ");
    m_bestPrefix = texts.GetReadingTextOr(TextCode::kHudBestPrefix, sKeyString);
    if (pv::UILabel* label = scoreDisplay.Get())
        label->SetText(m_scorePrefix + BigIntText::ToDecimal(totalScore));
    std::string bestKey;
    if (GameManager::isChallengeMode)
    {
        // This text serves as the settings key of the Challenge best as well as the fallback label
        // prefix, so rewording it for display would make the lookup below read a different entry.
        sChallengeModeFinalScore = sKeyString;
        bestKey = sChallengeModeFinalScore;
    }
    else if (GameManager::isTimeAttackMode)
    {
        sTimeAttackModeFinalScore = kTimeAttackBestKey;
        bestKey = sTimeAttackModeFinalScore;
    }
    // A game of neither mode stops here: it reads no best and loads no totals.
    if (bestKey.empty())
        return;
    savedHighScore = GetEngine().GetSettings().GetInt(bestKey, 0);
    ShowBest(savedHighScore);
    LoadSavedTotalScore();
}

void ScoreManager::OnPhysicsStep()
{
    CSingleton<CAchieveControl>::Instance().RefreshAchieve();
    // Checked in each step so that a week change during play reaches the best label without
    // waiting for the end of the game.
    ForgetClearedBest();
    // Once the game is over the labels are no longer refreshed from here; SaveFinalScore draws the
    // last score itself, including points added since the last step.
    if (GameManager::isGameOver)
        return;
    ShowScore();
}

void ScoreManager::ShowFinalScore()
{
    // Without a live score keeper there are no labels to update, and the call does nothing.
    if (ScoreManager* current = s_current.Get())
        current->ShowScore();
}

void ScoreManager::ShowBest(const BigInt& best)
{
    if (pv::UILabel* label = highScoreDisplay.Get())
        label->SetText(m_bestPrefix + BigIntText::ToDecimal(best));
}

void ScoreManager::ShowScore()
{
    // The texts change only when the score does: no formatting in a step that scored nothing.
    if (m_labelsShown && totalScore == m_shownScore)
        return;
    // The flag forces the first drawing, when a score of 0 could equal the initial m_shownScore
    // and be skipped.
    m_labelsShown = true;
    m_shownScore = totalScore;
    // A score that fits a machine word is formatted without GMP's heap buffer.
    const std::string score =
        totalScore.fits_slong_p() ? std::to_string(totalScore.get_si()) : BigIntText::ToDecimal(totalScore);
    if (pv::UILabel* label = scoreDisplay.Get())
        label->SetText(m_scorePrefix + score);
    // Only the label follows the score; savedHighScore keeps its value for the comparison at the
    // end. With a saved best of 100 and a score of 120 the label reads 120, and SaveFinalScore
    // still compares against 100.
    if (totalScore > savedHighScore)
        ShowBest(totalScore);
}

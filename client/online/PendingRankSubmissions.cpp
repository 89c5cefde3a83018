/*
 * Carries ranking submissions to the server across failures and restarts. Submit stores the mode's
 * best before sending it, Answered drops it once an equal submission is answered, and Update, run
 * each frame, resends what is still kept. Keep and Forget change memory and the settings store
 * together, so a restart resumes from the same state. The flag set by ServerAnswered decides
 * between resending and asking for the time, and each send clears it.
 */
#include "client/online/PendingRankSubmissions.h"

#include "client/core/CDefine.h"
#include "client/online/AccountSecret.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "engine/core/Log.h"

#include <utility>

namespace
{
const SettingKey& KeyOf(std::int32_t mode)
{
    return mode == CRankingCommand::kModeChallenge ? CDefine::KEY_PENDING_RANK_CHALLENGE
                                                   : CDefine::KEY_PENDING_RANK_TIMEATTACK;
}

std::string Describe(std::int32_t mode, const RankSubmission& submission)
{
    return "the ranking submission of mode " + std::to_string(mode) + " (best " +
           std::to_string(submission.score) + ", week " + std::to_string(submission.weekkey) + ")";
}

/// What answers a resend after a restart: the week rule of the reply.
void ApplyWeekRule(const std::string& data)
{
    const CRankingReply reply = CRankingReply::Parse(data);
    if (reply.user)
        CRankingWeek::Apply(reply.user->strWeekly);
}
} // namespace

void PendingRankSubmissions::Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    for (const std::int32_t mode : {CRankingCommand::kModeChallenge, CRankingCommand::kModeTimeAttack})
    {
        const std::string text = CDefine::GetSettingText(KeyOf(mode));
        if (text.empty())
            continue;
        ModeState(mode).kept = RankSubmission::Parse(text);
        if (!ModeState(mode).kept)
        {
            pv::Log::Warning("ranking: the kept submission of mode " + std::to_string(mode) +
                             " does not read; it is dropped");
            // Clearing the stored text as well keeps the next start from meeting the same
            // unreadable one and warning again.
            Forget(mode);
        }
        else
            pv::Log::Info("ranking: " + Describe(mode, *ModeState(mode).kept) +
                          " is kept from an earlier run");
    }
}

PendingRankSubmissions::Mode& PendingRankSubmissions::ModeState(std::int32_t iModeType)
{
    return m_modes[static_cast<std::size_t>(CRankingCommand::ModeOf(iModeType))];
}

const std::optional<RankSubmission>& PendingRankSubmissions::Kept(std::int32_t iModeType)
{
    Load();
    return ModeState(iModeType).kept;
}

void PendingRankSubmissions::Keep(std::int32_t mode, const RankSubmission& submission)
{
    ModeState(mode).kept = submission;
    CDefine::SetSettingText(KeyOf(mode), submission.ToText());
}

void PendingRankSubmissions::Forget(std::int32_t mode)
{
    ModeState(mode).kept.reset();
    // An empty text stands for nothing kept: Load skips it.
    CDefine::SetSettingText(KeyOf(mode), "");
}

// A new best replaces whatever the mode still kept, even if that was never answered, and starts
// with a fresh count of resends. Loading first means a later Load cannot overwrite the submission
// kept here.
void PendingRankSubmissions::Submit(std::int32_t iModeType, Handler handler)
{
    Load();
    const std::int32_t mode = CRankingCommand::ModeOf(iModeType);
    const RankSubmission submission = RankSubmission::FromStore(mode);
    Keep(mode, submission);
    ModeState(mode).handler = std::move(handler);
    ModeState(mode).resends = 0;
    Send(mode, submission);
}

void PendingRankSubmissions::Answered(std::int32_t iModeType, const RankSubmission& submission)
{
    // All five fields must match: if the answer for a best of 900 arrives after 1200 was kept, the
    // 1200 stays and can still be resent. With nothing kept the comparison is false.
    if (Kept(iModeType) == submission)
        Forget(iModeType);
}

void PendingRankSubmissions::Send(std::int32_t mode, const RankSubmission& submission)
{
    // Only answers that come after this attempt may bring the next one.
    m_bServerAnswered = false;
    const Handler& handler = ModeState(mode).handler;
    // The handler is copied, so it stays stored for further resends. After a restart it is empty,
    // and the week rule takes its place.
    CRankingCommand::Send(m_web, mode, submission, handler ? handler : Handler(&ApplyWeekRule));
}

bool PendingRankSubmissions::AnyToResend() const
{
    for (const Mode& mode : m_modes)
        if (mode.kept && mode.resends < kMaxResends)
            return true;
    return false;
}

bool PendingRankSubmissions::MaySend() const
{
    return CDefine::lUserSeq > 0 && AccountSecret::Has() &&
           m_web.GetExchangesInFlight(CRankingCommand::kProcessNum) == 0;
}

void PendingRankSubmissions::ResendKept()
{
    for (const std::int32_t mode : {CRankingCommand::kModeChallenge, CRankingCommand::kModeTimeAttack})
    {
        Mode& state = ModeState(mode);
        if (!state.kept || state.resends >= kMaxResends)
            continue;
        ++state.resends;
        pv::Log::Info("ranking: the server answers again; " + Describe(mode, *state.kept) +
                      " goes once more");
        // The count is already raised here, so the warning comes with the fifth resend; after it
        // AnyToResend no longer counts this submission.
        if (state.resends == kMaxResends)
            pv::Log::Warning("ranking: " + Describe(mode, *state.kept) +
                             " goes for the last time in this run; it stays kept for the next start");
        Send(mode, *state.kept);
    }
}

void PendingRankSubmissions::Update(float realNow)
{
    Load();
    if (!m_fLastTry)
        m_fLastTry = realNow;
    if (!AnyToResend() || !MaySend())
        return;
    if (m_bServerAnswered)
    {
        m_fLastTry = realNow;
        ResendKept();
        return;
    }
    // The clock starts at the first Update: with a submission loaded at 3.0 s, the first question
    // goes at 13.0 s or later. The in-flight check keeps questions from piling up when one takes
    // longer than the interval.
    if (realNow - *m_fLastTry >= kProbeSeconds &&
        m_web.GetExchangesInFlight(CWebManager::kProcessTimePeriodic) == 0)
    {
        m_fLastTry = realNow;
        m_web.ReTimeServer();
    }
}

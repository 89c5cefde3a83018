#pragma once
// The ranking command "inputrank": it submits the stored best of one mode for the week stored under
// "weekkey" and answers that mode's rankings. The lobby, the ranking popup and the score keeper all build
// it here, from the settings the score keeper writes at the end of a game. Every answer is also told to
// the manager's pending submissions, so a submission kept for a later resend is let go once the same best
// has reached the server from anywhere.

#include "client/online/CWebManager.h"
#include "client/online/RankSubmission.h"
#include "client/online/WebForm.h"
#include "engine/core/SequenceHandle.h"

#include <cstdint>

class CRankingCommand
{
public:
    /// Process number of every "inputrank" exchange (not retried on failure).
    static constexpr std::int32_t kProcessNum = 90006;
    /// Mode 0: Challenge.
    static constexpr std::int32_t kModeChallenge = 0;
    /// Mode 1: Time Attack.
    static constexpr std::int32_t kModeTimeAttack = 1;
    /// Number of the running platform: the desktop build stands in for the phone build (11 Android, 8
    /// iPhone).
    static constexpr std::int32_t kPlatform = 11;

    /// The mode as sent: 0 Challenge, anything else Time Attack (1).
    static std::int32_t ModeOf(std::int32_t iModeType);
    /// The form for a mode from the stored best, its three times and the stored week key.
    static WebForm MakeForm(std::int32_t iModeType);
    /// The form for a mode and a given submission.
    static WebForm MakeForm(std::int32_t iModeType, const RankSubmission& submission);
    /// Sends the form to ACCOUNT_URL (no reply decoding, no delay) with the handler. The handle runs while
    /// the exchange is in flight.
    static pv::SequenceHandle Send(CWebManager& web, std::int32_t iModeType, ReplyHandler handler);
    /// The same for a given submission.
    static pv::SequenceHandle Send(CWebManager& web, std::int32_t iModeType, const RankSubmission& submission,
                                   ReplyHandler handler);
};

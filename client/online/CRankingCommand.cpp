/*
 * Builds the form of a ranking submission and sends it, wrapping the caller's handler so that the
 * pending submissions hear of the answer first. The overloads without a submission read one from
 * the store and pass it on, so both routes share the same form and bookkeeping.
 */
#include "client/online/CRankingCommand.h"

#include "client/core/CDefine.h"
#include "client/online/AccountSecret.h"
#include "client/online/PendingRankSubmissions.h"

#include <utility>

std::int32_t CRankingCommand::ModeOf(std::int32_t iModeType)
{
    // 0 stays 0, while 1, 7 and -1 all become 1.
    return iModeType == kModeChallenge ? kModeChallenge : kModeTimeAttack;
}

WebForm CRankingCommand::MakeForm(std::int32_t iModeType)
{
    return MakeForm(iModeType, RankSubmission::FromStore(ModeOf(iModeType)));
}

WebForm CRankingCommand::MakeForm(std::int32_t iModeType, const RankSubmission& submission)
{
    WebForm form;
    form.AddField("cmd", "inputrank").AddField("userseq", CDefine::lUserSeq);
    submission.AddBestTo(form);
    form.AddField("platform", std::int64_t{kPlatform})
        .AddField("version", std::int64_t{CDefine::CURRENT_VERSION_CODE})
        .AddField("count", CDefine::lLogger.Get())
        .AddField("storetype", std::int64_t{static_cast<std::int32_t>(CDefine::STORETYPE)})
        .AddField("weekkey", std::int64_t{submission.weekkey})
        .AddField("modetype", std::int64_t{ModeOf(iModeType)});
    AccountSecret::AddTo(form);
    return form;
}

pv::SequenceHandle CRankingCommand::Send(CWebManager& web, std::int32_t iModeType, ReplyHandler handler)
{
    // The store is read once here, so the best that is sent and the best later reported as
    // answered are the same even if the store changes meanwhile.
    return Send(web, iModeType, RankSubmission::FromStore(ModeOf(iModeType)), std::move(handler));
}

pv::SequenceHandle CRankingCommand::Send(CWebManager& web, std::int32_t iModeType,
                                         const RankSubmission& submission, ReplyHandler handler)
{
    // Normalised before the capture, so the pending list is told the same mode number that the
    // form carries. The submission is captured by copy because the answer may come after the
    // caller's object is gone.
    const std::int32_t mode = ModeOf(iModeType);
    // The manager outlives every exchange it runs, so the answer may reach it through a plain pointer.
    ReplyHandler answered =
        [web = &web, mode, submission, handler = std::move(handler)](const std::string& data)
    {
        // Runs even when the caller gave no handler, and before it, so a handler that looks at the
        // pending submissions finds them up to date. The answer's text is not examined here.
        web->PendingRanks().Answered(mode, submission);
        if (handler)
            handler(data);
    };
    return web.StartSequence(web.Send(CDefine::ACCOUNT_URL, MakeForm(mode, submission), std::move(answered),
                                      false, kProcessNum, 0.0f));
}

/*
 * Builds the score submission of one mode from the settings store and sends it as one exchange.
 * The mode picks a set of setting keys, the form takes the values under them at that moment, and
 * the account secret is added last, so results and secret must be stored before the call.
 */
#include "client/online/CRankingCommand.h"

#include "client/core/CDefine.h"
#include "client/online/AccountSecret.h"

#include <utility>

namespace
{
struct ModeKeys
{
    const SettingKey& best;
    const SettingKey& normalTimer;
    const SettingKey& scaledTimer;
    const SettingKey& serverTimer;
};

ModeKeys KeysOf(std::int32_t iModeType)
{
    if (iModeType == CRankingCommand::kModeChallenge)
    {
        return {CDefine::KEY_BEST, CDefine::KEY_NORMAL_TIMER, CDefine::KEY_SCALED_TIMER,
                CDefine::KEY_SERVER_TIMER};
    }
    return {CDefine::KEY_TIMEATTACK_BEST, CDefine::KEY_TIMEATTACK_NORMAL_TIMER,
            CDefine::KEY_TIMEATTACK_SCALED_TIMER, CDefine::KEY_TIMEATTACK_SERVER_TIMER};
}
} // namespace

WebForm CRankingCommand::MakeForm(std::int32_t iModeType)
{
    // Anything but 0 becomes 1 here, so the keys read and the "modetype" sent agree: a call with 7
    // sends the Time Attack values as mode 1.
    const std::int32_t mode = iModeType == kModeChallenge ? kModeChallenge : kModeTimeAttack;
    const ModeKeys keys = KeysOf(mode);
    WebForm form;
    form.AddField("cmd", "inputrank")
        .AddField("userseq", CDefine::lUserSeq)
        .AddField("score", std::int64_t{CDefine::GetSettingInt(keys.best)})
        .AddField("timer", std::int64_t{CDefine::GetSettingInt(keys.normalTimer)})
        .AddField("unscaledtimer", std::int64_t{CDefine::GetSettingInt(keys.scaledTimer)})
        .AddField("servertimer", CDefine::GetSettingText(keys.serverTimer))
        .AddField("platform", std::int64_t{kPlatform})
        .AddField("version", std::int64_t{CDefine::CURRENT_VERSION_CODE})
        .AddField("count", CDefine::lLogger.Get())
        .AddField("storetype", std::int64_t{static_cast<std::int32_t>(CDefine::STORETYPE)})
        .AddField("weekkey", std::int64_t{CDefine::GetSettingInt(CDefine::KEY_WEEK)})
        .AddField("modetype", std::int64_t{mode});
    AccountSecret::AddTo(form);
    return form;
}

pv::SequenceHandle CRankingCommand::Send(CWebManager& web, std::int32_t iModeType, ReplyHandler handler)
{
    // The form is filled before the exchange starts, so a score stored while it is in flight is
    // not part of it.
    return web.StartSequence(
        web.Send(CDefine::ACCOUNT_URL, MakeForm(iModeType), std::move(handler), false, kProcessNum, 0.0f));
}

/*
 * Moves one mode's best between the settings store, a single line of text and a web form.
 * FromStore gathers the values, ToText and Parse are each other's counterpart for the kept copy,
 * and AddBestTo writes the form fields. Field order in ToText and Parse must change together, or
 * texts kept by an earlier run are misread or dropped.
 */
#include "client/online/RankSubmission.h"

#include "client/core/CDefine.h"
#include "client/online/ReplyReader.h"
#include "client/online/WebForm.h"

#include <algorithm>
#include <array>

namespace
{
// Holds references, so it copies no key; the keys in CDefine must outlive it.
struct ModeKeys
{
    const SettingKey& best;
    const SettingKey& normalTimer;
    const SettingKey& scaledTimer;
    const SettingKey& serverTimer;
};

ModeKeys KeysOf(std::int32_t iModeType)
{
    if (iModeType == 0)
    {
        return {CDefine::KEY_BEST, CDefine::KEY_NORMAL_TIMER, CDefine::KEY_SCALED_TIMER,
                CDefine::KEY_SERVER_TIMER};
    }
    return {CDefine::KEY_TIMEATTACK_BEST, CDefine::KEY_TIMEATTACK_NORMAL_TIMER,
            CDefine::KEY_TIMEATTACK_SCALED_TIMER, CDefine::KEY_TIMEATTACK_SERVER_TIMER};
}

constexpr char kSeparator = '|';

/// Printable ASCII without the separator: the server-time texts the game writes.
bool IsServerTimerText(std::string_view text)
{
    // An empty text passes. Bytes above 0x7F fail whether char is signed (negative, below 0x20) or
    // unsigned.
    return text.size() <= RankSubmission::kMaxServerTimer &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != kSeparator; });
}
} // namespace

RankSubmission RankSubmission::FromStore(std::int32_t iModeType)
{
    const ModeKeys keys = KeysOf(iModeType);
    RankSubmission submission;
    submission.score = CDefine::GetSettingInt(keys.best);
    submission.timer = CDefine::GetSettingInt(keys.normalTimer);
    submission.unscaledtimer = CDefine::GetSettingInt(keys.scaledTimer);
    submission.servertimer = CDefine::GetSettingText(keys.serverTimer);
    // Both modes share the one week key.
    submission.weekkey = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    return submission;
}

std::string RankSubmission::ToText() const
{
    return std::to_string(score) + kSeparator + std::to_string(timer) + kSeparator +
           std::to_string(unscaledtimer) + kSeparator + std::to_string(weekkey) + kSeparator + servertimer;
}

// Four numbers are cut off the front, each needing a separator after it, and the rest is the
// server time. "1200|95|90|7|" reads with an empty server time, while "1200|95|90|7" gives none
// because the fourth number has no bar. A further bar in the rest is refused too.
std::optional<RankSubmission> RankSubmission::Parse(std::string_view text)
{
    std::array<std::int32_t, 4> numbers{};
    for (std::int32_t& number : numbers)
    {
        const std::size_t bar = text.find(kSeparator);
        const std::optional<std::int32_t> value =
            bar == std::string_view::npos ? std::nullopt : ReplyReader::ParseInt32(text.substr(0, bar));
        if (!value)
            return std::nullopt;
        number = *value;
        text.remove_prefix(bar + 1);
    }
    if (!IsServerTimerText(text))
        return std::nullopt;
    RankSubmission submission;
    submission.score = numbers[0];
    submission.timer = numbers[1];
    submission.unscaledtimer = numbers[2];
    submission.weekkey = numbers[3];
    submission.servertimer = std::string(text);
    return submission;
}

// The week key is left out of these fields.
void RankSubmission::AddBestTo(WebForm& form) const
{
    form.AddField("score", std::int64_t{score})
        .AddField("timer", std::int64_t{timer})
        .AddField("unscaledtimer", std::int64_t{unscaledtimer})
        .AddField("servertimer", servertimer);
}

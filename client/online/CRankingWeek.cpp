/*
 * Decides whether a ranking reply opens a new week and, if so, replaces the stored key and clears
 * the stored bests. The text is read strictly, then compared with the stored key, then with the
 * keys replaced in this run; only a key that passes all three steps changes the settings.
 */
#include "client/online/CRankingWeek.h"

#include "client/core/CDefine.h"
#include "engine/core/Log.h"

#include <charconv>
#include <string>

std::optional<std::int32_t> CRankingWeek::ReadWeekly(std::string_view weekly)
{
    // The sign is cut off for this check only; from_chars gets the full text. "-12" passes, while
    // "+12", " 12" and "-" do not.
    const std::string_view digits = weekly.starts_with('-') ? weekly.substr(1) : weekly;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(weekly.data(), weekly.data() + weekly.size(), value);
    // Digits alone may still not fit: 2147483648 gets this far and is refused as out of range.
    if (ec != std::errc{} || end != weekly.data() + weekly.size())
    {
        return std::nullopt;
    }
    return value;
}

CRankingWeek::EWeekCheck CRankingWeek::Apply(std::string_view weekly)
{
    const std::optional<std::int32_t> received = ReadWeekly(weekly);
    if (!received)
    {
        pv::Log::Warning("ranking reply: \"Weekly\" is not a week key: \"" +
                         std::string(weekly.substr(0, 32)) + "\"; the stored week is kept");
        return EWeekCheck::Unreadable;
    }
    const std::int32_t stored = CDefine::GetSettingInt(CDefine::KEY_WEEK);
    if (*received == stored)
    {
        return EWeekCheck::Same;
    }
    if (IsReplaced(*received))
    {
        pv::Log::Info("ranking reply names week " + std::to_string(*received) + ", already replaced by " +
                      std::to_string(stored) + ": ignored");
        return EWeekCheck::Stale;
    }
    // The old key is recorded before the new one is stored: after 10 gives way to 11, a late reply
    // naming 10 is stale.
    s_replaced.insert(stored);
    CDefine::SetSettingInt(CDefine::KEY_WEEK, *received);
    ClearStoredBests();
    return EWeekCheck::NewWeek;
}

void CRankingWeek::ClearStoredBests()
{
    CDefine::SetSettingInt(CDefine::KEY_BEST, 0);
    CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 0);
    CDefine::SetSettingInt(CDefine::KEY_SCALED_TIMER, 0);
    CDefine::SetSettingText(CDefine::KEY_SERVER_TIMER, "");
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, 0);
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_NORMAL_TIMER, 0);
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_SCALED_TIMER, 0);
    CDefine::SetSettingText(CDefine::KEY_TIMEATTACK_SERVER_TIMER, "");
}

#pragma once

#include "server/app/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::server
{

/// Design note: the client counts down to the next Monday 00:00 of (server wall clock + 1 hour), where the
/// server wall clock is the text of the time endpoint. A ranking week therefore starts when the server's
/// zone-local time plus one hour passes Monday 00:00. Its key is ISO year * 100 + ISO week of that shifted
/// time: positive, 32-bit, and different for every week.
class RankingCalendar
{
public:
    /// zoneOffset: offset of the server's wall clock from UTC (for example +9 h).
    explicit RankingCalendar(std::chrono::minutes zoneOffset = std::chrono::minutes(0));

    /// Parses "UTC", "Z", "+HH:MM", "-HH:MM", "+HH" or "UTC+HH:MM"; empty when the text is none of these.
    static std::optional<std::chrono::minutes> ParseZone(std::string_view text);

    /// Week key of the ranking week that contains t.
    std::int32_t WeekKeyAt(Clock::TimePoint t) const;
    /// Key of the week before the one that contains t.
    std::int32_t PreviousWeekKeyAt(Clock::TimePoint t) const;
    /// The moment (UTC) at which the week containing t began.
    Clock::TimePoint WeekStartAt(Clock::TimePoint t) const;
    /// Server wall-clock text of t, "YYYY-MM-DD HH:MM:SS" (what the time endpoint answers).
    std::string WallClockText(Clock::TimePoint t) const;
    /// Offset of the wall clock from UTC.
    std::chrono::minutes ZoneOffset() const { return m_zoneOffset; }

private:
    std::chrono::minutes m_zoneOffset;
};

} // namespace pv::server

/*
 * Maps a moment to a ranking week, keyed as ISO year * 100 + week, and to the moment that week
 * starts. Both shift the time by the zone offset plus one hour before taking the day, so a week
 * begins on Sunday at 23:00 local time. WallClockText applies the zone offset alone.
 */
#include "server/ranking/RankingCalendar.h"

#include <charconv>
#include <cstdio>

namespace pv::server
{
namespace
{
using namespace std::chrono;

constexpr hours kCountdownShift{1};

/// Midnight (in shifted wall-clock days) of the Monday that starts the ISO week of day d.
sys_days MondayOf(sys_days d)
{
    const unsigned isoDay = weekday(d).iso_encoding(); // Monday 1 .. Sunday 7
    // A Wednesday has isoDay 3, so two days are taken off.
    return d - days(isoDay - 1);
}

std::optional<int> ParseTwoDigits(std::string_view text)
{
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The parse must reach the end, which refuses "9h"; "009" is refused for its length.
    if (ec != std::errc() || ptr != end || text.empty() || text.size() > 2)
        return std::nullopt;
    return value;
}
} // namespace

RankingCalendar::RankingCalendar(std::chrono::minutes zoneOffset) : m_zoneOffset(zoneOffset) {}

std::optional<std::chrono::minutes> RankingCalendar::ParseZone(std::string_view text)
{
    if (text.starts_with("UTC") || text.starts_with("GMT"))
        text.remove_prefix(3);
    if (text.empty() || text == "Z")
        return minutes(0);
    const char sign = text.front();
    if (sign != '+' && sign != '-')
        return std::nullopt;
    text.remove_prefix(1);
    std::string_view hourText = text;
    std::string_view minuteText;
    if (const auto colon = text.find(':'); colon != std::string_view::npos)
    {
        hourText = text.substr(0, colon);
        minuteText = text.substr(colon + 1);
    }
    const auto h = ParseTwoDigits(hourText);
    // Minutes may be left out: "+9" means 540 minutes, while "+05:30" gives 5 * 60 + 30 = 330.
    const auto m = minuteText.empty() ? std::optional<int>(0) : ParseTwoDigits(minuteText);
    if (!h || !m || *h > 14 || *m > 59)
        return std::nullopt;
    const minutes offset = hours(*h) + minutes(*m);
    return sign == '-' ? -offset : offset;
}

std::int32_t RankingCalendar::WeekKeyAt(Clock::TimePoint t) const
{
    const sys_days day = floor<days>(t + m_zoneOffset + kCountdownShift);
    // A week belongs to the year that holds its Thursday. If Monday is 30 December, Thursday is 2
    // January, one day after firstDay; 1 / 7 + 1 makes it week 1 of the new year.
    const sys_days thursday = MondayOf(day) + days(3);
    const year isoYear = year_month_day(thursday).year();
    const sys_days firstDay = sys_days(isoYear / January / 1);
    const int week = static_cast<int>((thursday - firstDay).count() / 7) + 1;
    return static_cast<std::int32_t>(int(isoYear) * 100 + week);
}

std::int32_t RankingCalendar::PreviousWeekKeyAt(Clock::TimePoint t) const
{
    // Steps back through time instead of subtracting 1 from the key, which would turn week 1 into
    // week 0 at a new year.
    return WeekKeyAt(WeekStartAt(t) - days(1));
}

Clock::TimePoint RankingCalendar::WeekStartAt(Clock::TimePoint t) const
{
    const sys_days monday = MondayOf(floor<days>(t + m_zoneOffset + kCountdownShift));
    // Undoes the shift made above: with an offset of +9 hours, Monday 00:00 becomes Sunday 14:00
    // UTC.
    return Clock::TimePoint(monday) - m_zoneOffset - kCountdownShift;
}

std::string RankingCalendar::WallClockText(Clock::TimePoint t) const
{
    // Cut to whole seconds first, so that hh_mm_ss has no fraction to carry.
    const auto local = floor<seconds>(t + m_zoneOffset);
    const sys_days day = floor<days>(local);
    const year_month_day ymd(day);
    const hh_mm_ss hms(local - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), long(hms.hours().count()),
                  long(hms.minutes().count()), long(hms.seconds().count()));
    return text;
}

} // namespace pv::server

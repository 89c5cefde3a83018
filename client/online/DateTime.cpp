/*
 * Converts between calendar fields, the system clock, text and a single count of 100-ns ticks
 * since 0001-01-01. Each getter works out its field from that count: DaysSinceEpoch splits off the
 * whole day, std::chrono turns the day into a date, and TicksOfDay leaves the time of day. The day
 * is rounded down, also for negative counts, so the time of day is never negative. The text
 * functions are built on these getters and apply no zone.
 */
#include "client/online/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
using namespace std::chrono;

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kDaysToUnixEpoch = 719162;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;

std::int64_t DaysSinceEpoch(Ticks t)
{
    std::int64_t days = t.count() / kTicksPerDay;
    // Division rounds toward zero, so a negative remainder needs one day less: -1 tick gives day
    // -1, and TicksOfDay then gives the last tick of that day.
    if (t.count() % kTicksPerDay < 0)
    {
        --days;
    }
    return days;
}

year_month_day CivilDate(Ticks t)
{
    return year_month_day{sys_days{days{DaysSinceEpoch(t) - kDaysToUnixEpoch}}};
}

std::int64_t TicksOfDay(Ticks t)
{
    return t.count() - DaysSinceEpoch(t) * kTicksPerDay;
}

// Indexed by DayOfWeek, so Sunday must stay first.
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

Ticks SecondsToTicks(double seconds)
{
    // 0.25 s gives 2,500,000 ticks; halves round away from zero.
    return Ticks{static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)))};
}

double TicksToSeconds(Ticks ticks)
{
    // A double holds whole numbers exactly only up to 2^53, about 28 years of ticks, so a longer
    // span may lose its last ticks.
    return static_cast<double>(ticks.count()) / static_cast<double>(kTicksPerSecond);
}

DateTime DateTime::FromFields(int yearValue, unsigned monthValue, unsigned dayValue, int hour, int minute,
                              int second, Ticks fraction)
{
    const sys_days date{year{yearValue} / month{monthValue} / day{dayValue}};
    const std::int64_t dayCount = date.time_since_epoch().count() + kDaysToUnixEpoch;
    // 1970-01-01 gives 719162 * 86400 = 62,135,596,800 s. Fields that are too large carry over:
    // hour 25 lands on the next day.
    const std::int64_t secs = dayCount * 86400 + hour * 3600LL + minute * 60LL + second;
    return DateTime(Ticks{secs * kTicksPerSecond} + fraction);
}

DateTime DateTime::FromSystemClock(system_clock::time_point tp)
{
    // Parts finer than a tick are cut off, not rounded.
    const auto sinceUnix = duration_cast<Ticks>(tp.time_since_epoch());
    return DateTime(Ticks{kDaysToUnixEpoch * kTicksPerDay} + sinceUnix);
}

DateTime DateTime::UtcNow()
{
    return FromSystemClock(system_clock::now());
}

DateTime DateTime::LocalNow()
{
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto utc = FromSystemClock(now);
    // tm_gmtoff is the number of seconds east of UTC, summer time included: two hours ahead adds
    // 7200 s.
    return utc + duration_cast<Ticks>(seconds{local.tm_gmtoff});
}

int DateTime::Year() const
{
    return static_cast<int>(CivilDate(m_ticks).year());
}
unsigned DateTime::Month() const
{
    return static_cast<unsigned>(CivilDate(m_ticks).month());
}
unsigned DateTime::Day() const
{
    return static_cast<unsigned>(CivilDate(m_ticks).day());
}
int DateTime::Hour() const
{
    return static_cast<int>(TicksOfDay(m_ticks) / (3600 * kTicksPerSecond));
}
// 08:49:37 is 31777 s into the day; 31777 / 60 = 529 minutes, and 529 % 60 = 49.
int DateTime::Minute() const
{
    return static_cast<int>(TicksOfDay(m_ticks) / (60 * kTicksPerSecond) % 60);
}
int DateTime::Second() const
{
    return static_cast<int>(TicksOfDay(m_ticks) / kTicksPerSecond % 60);
}
Ticks DateTime::SubSecond() const
{
    return Ticks{TicksOfDay(m_ticks) % kTicksPerSecond};
}

unsigned DateTime::DayOfWeek() const
{
    return weekday{sys_days{days{DaysSinceEpoch(m_ticks) - kDaysToUnixEpoch}}}.c_encoding();
}

DateTime DateTime::WithSecondsZeroed() const
{
    return DateTime(m_ticks - Ticks{static_cast<std::int64_t>(Second()) * kTicksPerSecond});
}

DateTime DateTime::AddSeconds(double seconds) const
{
    return DateTime(m_ticks + SecondsToTicks(seconds));
}

std::string DateTime::ToString() const
{
    char text[48];
    const auto fraction = SubSecond().count();
    if (fraction == 0)
    {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                      Minute(), Second());
    }
    else
    {
        // Seven padded digits keep the fraction's place value: 1 tick prints as .0000001.
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%07lld", Year(), Month(), Day(),
                      Hour(), Minute(), Second(), static_cast<long long>(fraction));
    }
    return text;
}

std::string DateTime::ToHttpDate() const
{
    char text[40];
    // The fixed English tables keep the names independent of the locale. A fraction of a second is
    // dropped.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", kWeekdays[DayOfWeek()], Day(),
                  kMonths[Month() - 1], Year(), Hour(), Minute(), Second());
    return text;
}

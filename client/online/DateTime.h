#pragma once
// A calendar moment with 100-ns resolution, counted from 0001-01-01 00:00:00 (the least date).
// No time zone is attached: values are what the source said, shifted only by explicit arithmetic.

#include <chrono>
#include <cstdint>
#include <string>

/// One tick is 100 ns.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

class DateTime
{
public:
    /// The least date and time, 0001-01-01 00:00:00.
    constexpr DateTime() = default;
    constexpr explicit DateTime(Ticks sinceEpoch) : m_ticks(sinceEpoch) {}

    /// Builds a moment from calendar fields; `fraction` is added as is. Fields are not range-checked here.
    static DateTime FromFields(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                               int second = 0, Ticks fraction = Ticks{0});
    /// The device's local time now.
    static DateTime LocalNow();
    /// Coordinated universal time now.
    static DateTime UtcNow();
    /// A moment of the system clock, read in UTC.
    static DateTime FromSystemClock(std::chrono::system_clock::time_point tp);

    constexpr Ticks SinceEpoch() const { return m_ticks; }

    int Year() const;
    unsigned Month() const;
    unsigned Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    /// Part of the second below one second, in ticks.
    Ticks SubSecond() const;
    /// Day of the week, 0 = Sunday.
    unsigned DayOfWeek() const;

    /// The same moment with the seconds field set to 0; the fraction of a second stays.
    DateTime WithSecondsZeroed() const;

    /// Adds seconds (fractional allowed; rounded to the nearest tick).
    DateTime AddSeconds(double seconds) const;

    /// "YYYY-MM-DD HH:MM:SS" plus ".fffffff" when the moment has a fraction.
    std::string ToString() const;
    /// RFC 7231 IMF-fixdate, e.g. "Sun, 06 Nov 1994 08:49:37 GMT" (the moment is taken as UTC).
    std::string ToHttpDate() const;

    friend constexpr DateTime operator+(DateTime d, Ticks t) { return DateTime(d.m_ticks + t); }
    friend constexpr DateTime operator-(DateTime d, Ticks t) { return DateTime(d.m_ticks - t); }
    friend constexpr Ticks operator-(DateTime a, DateTime b) { return a.m_ticks - b.m_ticks; }
    // On the tick counts: libc++ 13 (the web build's) has no <=> for durations, so a defaulted one is
    // deleted.
    friend constexpr auto operator<=>(DateTime a, DateTime b)
    {
        return a.m_ticks.count() <=> b.m_ticks.count();
    }
    friend constexpr bool operator==(DateTime a, DateTime b) = default;

private:
    Ticks m_ticks{0};
};

/// Seconds to ticks, rounded to the nearest tick.
Ticks SecondsToTicks(double seconds);
/// Ticks to seconds.
double TicksToSeconds(Ticks ticks);

#pragma once
// A general reader of date-and-time texts: the account server's "YYYY-MM-DD HH:MM:SS[.fffffff]",
// ISO 8601 forms ("T" separator, optional "Z" or "+HH:MM" zone, which is applied to give UTC),
// "YYYY/MM/DD HH:MM:SS", a date alone, and the three HTTP date forms of RFC 7231
// (IMF-fixdate, RFC 850 and asctime).

#include "client/online/DateTime.h"

#include <optional>
#include <string_view>

class DateTimeParser
{
public:
    /// Reads one date and time in UTC; surrounding white space is allowed. None when the text is not one,
    /// names a day that does not exist (2019-02-30) or a time out of range, falls outside the years 1 to
    /// 9999 once its zone is applied, or has a leap second (":60") anywhere but at 23:59 UTC.
    static std::optional<DateTime> Parse(std::string_view text);

    /// Reads the same forms, but gives the clock fields as written: a zone is checked, not applied.
    static std::optional<DateTime> ParseWallClock(std::string_view text);

    /// Reads an HTTP date (RFC 7231 section 7.1.1.1) only.
    static std::optional<DateTime> ParseHttpDate(std::string_view text);

    /// Reads the numeric forms (ISO 8601 and the server's own) only.
    static std::optional<DateTime> ParseNumeric(std::string_view text);
};

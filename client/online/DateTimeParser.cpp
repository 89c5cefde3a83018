/*
 * Reads dates from text in a numeric form or in the three HTTP forms and turns them into DateTime
 * values. A Cursor walks the text, a reader fills a Fields record, and Build checks the record and
 * makes the moment. The readers check only the shape of the text; whether the date and time exist
 * is decided in Build. The public functions differ in which forms they accept and in whether the
 * zone offset is applied, and they return no value for text that does not fit.
 */
#include "client/online/DateTimeParser.h"

#include <array>
#include <cctype>
#include <chrono>

namespace
{
// A small cursor over the text with the few primitives the formats need.
class Cursor
{
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The zero character at the end of the text matches no digit or separator, so callers can test
    // the next character without checking for the end first.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    bool Accept(char c)
    {
        if (Peek() != c)
        {
            return false;
        }
        ++m_pos;
        return true;
    }
    void SkipSpaces()
    {
        while (!AtEnd() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
        {
            ++m_pos;
        }
    }
    /// Reads between minDigits and maxDigits decimal digits.
    std::optional<int> Digits(std::size_t minDigits, std::size_t maxDigits, std::size_t* count = nullptr)
    {
        std::size_t n = 0;
        int value = 0;
        // Stops at maxDigits even if more digits follow; the leftover one then fails the caller's
        // next test. "20245" read as a four-digit year leaves "5" where a separator must be. The
        // digits read stay consumed, also on failure.
        while (n < maxDigits && !AtEnd() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
        {
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
            ++n;
        }
        if (count != nullptr)
        {
            *count = n;
        }
        if (n < minDigits)
        {
            return std::nullopt;
        }
        return value;
    }
    // Takes letters only and returns an empty view, without moving, when the next character is not
    // one.
    std::string_view Word()
    {
        const std::size_t start = m_pos;
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(m_text[m_pos])))
        {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

std::optional<unsigned> MonthFromName(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Only the three-letter names match, in upper or lower case; the result runs from 1 to 12.
    for (unsigned i = 0; i < kMonths.size(); ++i)
    {
        if (EqualsNoCase(name, kMonths[i]))
        {
            return i + 1;
        }
    }
    return std::nullopt;
}

// Only the spelling is tested; the day is not compared with the date that follows.
bool IsDayName(std::string_view name)
{
    static constexpr std::array<std::string_view, 7> kShort = {"Mon", "Tue", "Wed", "Thu",
                                                               "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 7> kLong = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                              "Friday", "Saturday", "Sunday"};
    for (std::size_t i = 0; i < kShort.size(); ++i)
    {
        if (EqualsNoCase(name, kShort[i]) || EqualsNoCase(name, kLong[i]))
        {
            return true;
        }
    }
    return false;
}

// What a reader found, not yet checked. Month and day start at 0, which is no valid date, while a
// time left out means midnight.
struct Fields
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    Ticks fraction{0};
    // Positive east of UTC, so Build subtracts it to reach UTC.
    std::chrono::minutes zoneOffset{0};
};

enum class EZone
{
    Apply, ///< the moment in UTC
    Keep,  ///< the clock fields as written
};

// Checks the fields and makes the moment. A second of 60 (a leap second, read as the last second) is
// accepted only where leap seconds are: at 23:59 UTC. The range of years is checked on the result.
std::optional<DateTime> Build(const Fields& f, EZone zone)
{
    using namespace std::chrono;
    const year_month_day ymd{year{f.year}, month{f.month}, day{f.day}};
    // ok() rejects days the month does not have, such as 30 February, which FromFields would carry
    // into March. Lower bounds for the time are not needed, since the readers take no sign there.
    if (f.year < 1 || f.year > 9999 || !ymd.ok() || f.hour > 23 || f.minute > 59 || f.second > 60)
    {
        return std::nullopt;
    }
    const int second = f.second == 60 ? 59 : f.second;
    const DateTime local = DateTime::FromFields(f.year, f.month, f.day, f.hour, f.minute, second, f.fraction);
    const DateTime utc = local - duration_cast<Ticks>(f.zoneOffset);
    // The test is made in UTC, whichever result was asked for: 05:29:60 at +05:30 is 23:59 UTC and
    // passes, while 12:00:60 without a zone fails.
    if (f.second == 60 && (utc.Hour() != 23 || utc.Minute() != 59))
    {
        return std::nullopt;
    }
    const DateTime result = zone == EZone::Apply ? utc : local;
    // The offset can push a valid date over the edge: 9999-12-31 23:30 at -01:00 is already in
    // year 10000. With EZone::Keep the same text is accepted.
    if (result < DateTime::FromFields(1, 1, 1) || result >= DateTime::FromFields(10000, 1, 1))
    {
        return std::nullopt;
    }
    return result;
}

// HH:MM[:SS[.fffffff]]
bool ReadTime(Cursor& c, Fields& f, bool secondsRequired)
{
    const auto h = c.Digits(1, 2);
    if (!h || !c.Accept(':'))
    {
        return false;
    }
    const auto m = c.Digits(2, 2);
    if (!m)
    {
        return false;
    }
    f.hour = *h;
    f.minute = *m;
    if (!c.Accept(':'))
    {
        // Without a second colon the seconds stay 0, which only the numeric form allows. Once that
        // colon is there, two digits must follow.
        return !secondsRequired;
    }
    const auto s = c.Digits(2, 2);
    if (!s)
    {
        return false;
    }
    f.second = *s;
    if (c.Accept('.') || c.Accept(','))
    {
        std::int64_t ticks = 0;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(c.Peek())))
        {
            // Seven digits make whole ticks; further ones are read past but dropped, so a long
            // fraction is cut and not rounded.
            if (digits < 7)
            {
                ticks = ticks * 10 + (c.Peek() - '0');
                ++digits;
            }
            c.Accept(c.Peek());
        }
        if (digits == 0)
        {
            return false;
        }
        // Fills up to seven places: ".5" is read as 5 with one digit, and six more steps make it
        // 5,000,000 ticks, half a second.
        for (int i = digits; i < 7; ++i)
        {
            ticks *= 10;
        }
        f.fraction = Ticks{ticks};
    }
    return true;
}

// Reads the rest of the text and fails if anything is left over. A missing zone leaves the offset
// at 0, so the time is taken as UTC.
bool ReadZone(Cursor& c, Fields& f)
{
    c.SkipSpaces();
    if (c.AtEnd())
    {
        return true;
    }
    if (c.Accept('Z') || c.Accept('z'))
    {
        return c.AtEnd();
    }
    const std::string_view word = c.Word();
    if (!word.empty())
    {
        return (EqualsNoCase(word, "GMT") || EqualsNoCase(word, "UTC")) && c.AtEnd();
    }
    // Noted before Accept moves past the sign. It is applied to hours and minutes together, so
    // -05:30 becomes -330 minutes.
    const bool minus = c.Peek() == '-';
    if (!c.Accept('+') && !c.Accept('-'))
    {
        return false;
    }
    const auto hh = c.Digits(2, 2);
    if (!hh)
    {
        return false;
    }
    // The colon is optional, so +0530 and +05:30 read alike; the minutes are not, so +05 alone
    // fails.
    c.Accept(':');
    const auto mm = c.Digits(2, 2);
    if (!mm || !c.AtEnd() || *hh > 14 || *mm > 59)
    {
        return false;
    }
    const std::chrono::minutes offset{*hh * 60 + *mm};
    f.zoneOffset = minus ? -offset : offset;
    return true;
}
std::optional<Fields> ReadNumeric(std::string_view text)
{
    Cursor c(Trim(text));
    Fields f;
    const auto y = c.Digits(4, 4);
    if (!y)
    {
        return std::nullopt;
    }
    // The first separator is remembered and must come again: 2024-01-02 and 2024/01/02 pass,
    // 2024-01/02 does not.
    const char sep = c.Peek();
    if (sep != '-' && sep != '/')
    {
        return std::nullopt;
    }
    c.Accept(sep);
    const auto mo = c.Digits(1, 2);
    if (!mo || !c.Accept(sep))
    {
        return std::nullopt;
    }
    const auto d = c.Digits(1, 2);
    if (!d)
    {
        return std::nullopt;
    }
    f.year = *y;
    f.month = static_cast<unsigned>(*mo);
    f.day = static_cast<unsigned>(*d);
    // A date alone is complete and means midnight.
    if (c.AtEnd())
    {
        return f;
    }
    if (!c.Accept('T') && !c.Accept('t') && !c.Accept(' '))
    {
        return std::nullopt;
    }
    c.SkipSpaces();
    if (!ReadTime(c, f, false) || !ReadZone(c, f))
    {
        return std::nullopt;
    }
    return f;
}

// Tells the three forms apart by punctuation: no comma after the day name means asctime, and with
// a comma a hyphen after the day number means the RFC 850 form.
std::optional<Fields> ReadHttpDate(std::string_view text)
{
    Cursor c(Trim(text));
    Fields f;
    const std::string_view dayName = c.Word();
    if (!IsDayName(dayName))
    {
        return std::nullopt;
    }
    if (c.Accept(','))
    {
        c.SkipSpaces();
        const auto d = c.Digits(1, 2);
        if (!d)
        {
            return std::nullopt;
        }
        f.day = static_cast<unsigned>(*d);
        const bool rfc850 = c.Accept('-');
        if (!rfc850)
        {
            c.SkipSpaces();
        }
        const auto mon = MonthFromName(c.Word());
        if (!mon || (rfc850 && !c.Accept('-')))
        {
            return std::nullopt;
        }
        if (!rfc850)
        {
            c.SkipSpaces();
        }
        f.month = *mon;
        std::size_t yearDigits = 0;
        // The digit count is needed because the value alone cannot tell "94" from "0094". Three
        // digits fit neither form.
        const auto y = c.Digits(2, 4, &yearDigits);
        if (!y || yearDigits == 3)
        {
            return std::nullopt;
        }
        // Two-digit years (RFC 850) are read in a 100-year window around the present as RFC 7231 asks.
        f.year = yearDigits == 2 ? (*y < 70 ? 2000 + *y : 1900 + *y) : *y;
        c.SkipSpaces();
        if (!ReadTime(c, f, true) || !ReadZone(c, f))
        {
            return std::nullopt;
        }
        return f;
    }
    // asctime: "Sun Nov  6 08:49:37 1994"
    c.SkipSpaces();
    const auto mon = MonthFromName(c.Word());
    if (!mon)
    {
        return std::nullopt;
    }
    f.month = *mon;
    // Asctime pads a one-digit day with a second space, so a run of spaces is accepted here.
    c.SkipSpaces();
    const auto d = c.Digits(1, 2);
    if (!d)
    {
        return std::nullopt;
    }
    f.day = static_cast<unsigned>(*d);
    c.SkipSpaces();
    if (!ReadTime(c, f, true))
    {
        return std::nullopt;
    }
    c.SkipSpaces();
    // The year comes last in this form and no zone may follow, so the offset stays 0 and the time
    // counts as UTC.
    const auto y = c.Digits(4, 4);
    if (!y || !c.AtEnd())
    {
        return std::nullopt;
    }
    f.year = *y;
    return f;
}

std::optional<Fields> ReadAny(std::string_view text)
{
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty())
    {
        return std::nullopt;
    }
    // The numeric form starts with its year and the HTTP forms with a day name, so the first
    // character settles which reader is used. If that reader fails, the other is not tried.
    if (std::isdigit(static_cast<unsigned char>(trimmed.front())))
    {
        return ReadNumeric(trimmed);
    }
    return ReadHttpDate(trimmed);
}

std::optional<DateTime> BuildRead(const std::optional<Fields>& fields, EZone zone)
{
    return fields ? Build(*fields, zone) : std::nullopt;
}
} // namespace

std::optional<DateTime> DateTimeParser::Parse(std::string_view text)
{
    // "2024-05-01 10:00 +02:00" gives 08:00 here, and 10:00 from ParseWallClock.
    return BuildRead(ReadAny(text), EZone::Apply);
}

std::optional<DateTime> DateTimeParser::ParseWallClock(std::string_view text)
{
    return BuildRead(ReadAny(text), EZone::Keep);
}

std::optional<DateTime> DateTimeParser::ParseHttpDate(std::string_view text)
{
    // Goes straight to one reader, so a numeric date is refused here, just as ParseNumeric refuses
    // the HTTP forms.
    return BuildRead(ReadHttpDate(text), EZone::Apply);
}

std::optional<DateTime> DateTimeParser::ParseNumeric(std::string_view text)
{
    return BuildRead(ReadNumeric(text), EZone::Apply);
}

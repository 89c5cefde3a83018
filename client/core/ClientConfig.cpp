/*
 * Keeps the client's settings as text in a map that the constructor fills from a table of
 * defaults, which also fixes the set of known keys. The file parser and the environment reader
 * both pass each value through Set, which checks it by the kind of key and either stores it or
 * adds a problem line and leaves the earlier value in force. Sources therefore have to be applied
 * from weakest to strongest, since the last accepted value wins. Readers get the stored text back
 * and convert it themselves.
 */
#include "client/core/ClientConfig.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The result is a view into the caller's text, so it is valid only as long as that text. Dropping
// '\r' lets files with CRLF line ends parse like the others.
std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsUrlKey(std::string_view key)
{
    // The prefix covers the three time sources; a new key starting with "time_url" would be
    // checked as an address too.
    return key == "account_server" || key.starts_with("time_url") || key == "music_credit_url" ||
           key == "rankings_page";
}

/// A port number 1 to 65535.
bool IsValidPort(std::string_view port)
{
    // Five digits at most keep the sum below 100000, so the int cannot overflow. Leading zeros
    // pass: "00080" is 80.
    if (port.empty() || port.size() > 5)
        return false;
    int number = 0;
    for (const char c : port)
    {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 65535;
}

/// host[:port] of an address: a host (a name, an IPv4 address or an IPv6 one in brackets) and, when a
/// port is given, a valid one.
bool IsValidAuthority(std::string_view authority)
{
    std::string_view host = authority;
    // Stays unset when there is no colon. "host:" sets it to empty text, which IsValidPort
    // refuses, so a dangling colon is an error while a missing port is not.
    std::optional<std::string_view> port;
    if (authority.starts_with('['))
    {
        // The colons inside an IPv6 address must not be taken for the port separator: "[::1]:8080"
        // gives host "[::1]" and port "8080".
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty())
        {
            if (after.front() != ':')
                return false;
            port = after.substr(1);
        }
    }
    else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos)
    {
        host = authority.substr(0, colon);
        // Cut at the first colon, so in "a:1:2" the port is "1:2", which fails the digit check.
        port = authority.substr(colon + 1);
    }
    return !host.empty() && host.size() <= 253 && (!port || IsValidPort(*port));
}

// Server and time addresses are plain HTTP (the server speaks plain HTTP); the web pages may be HTTPS.
bool IsValidUrl(std::string_view key, std::string_view value)
{
    const bool httpOnly = key != "music_credit_url" && key != "rankings_page";
    const bool http = value.starts_with("http://") && value.size() > 7;
    const bool https = value.starts_with("https://") && value.size() > 8;
    if (!(http || (!httpOnly && https)))
        return false;
    // Refuses spaces, control characters, quotes, angle brackets and backslashes anywhere in the
    // address, not just in the host.
    for (const char c : value)
        if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == 0x7F)
            return false;
    const std::string_view rest = value.substr(http ? 7 : 8);
    return IsValidAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

// Transport limits: seconds, bytes per second or bytes.
bool IsNumberKey(std::string_view key)
{
    return key.starts_with("http_") || key.starts_with("reply_max_");
}

/// The values a transport limit may take, by the kind its key names.
struct NumberRange
{
    double low;   ///< lowest value (excluded when lowOpen)
    bool lowOpen; ///< the low end itself is not allowed
    double high;  ///< highest value
    bool whole;   ///< whole numbers only
    // Wording of the range, put in brackets at the end of the problem line.
    const char* what;
};

// Chosen by the key's ending, so a new limit with any other ending gets the last range.
// "http_low_speed_time" is in seconds, whereas "http_low_speed_limit" falls through to the whole
// numbers.
NumberRange RangeOf(std::string_view key)
{
    if (key.ends_with("_timeout") || key.ends_with("_time"))
        return {0.0, true, 3600.0, false, "seconds above 0 and at most 3600"};
    if (key.ends_with("_bytes"))
        return {1.0, false, 1024.0 * 1024.0 * 1024.0, true, "a whole number of bytes from 1 to 1073741824"};
    return {1.0, false, 1.0e9, true, "a whole number from 1 to 1000000000"};
}

/// A decimal number (digits, an optional fraction and exponent, an optional sign), or nothing.
std::optional<double> DecimalNumber(std::string_view value)
{
    if (value.empty() || value.size() > 32)
        return std::nullopt;
    bool digit = false;
    // Filters the characters first because strtod would also take leading blanks, "inf", "nan" and
    // hexadecimal such as "0x10".
    for (const char c : value)
    {
        digit = digit || (c >= '0' && c <= '9');
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    }
    // strtod needs a terminating zero, which a view does not guarantee.
    const std::string text(value);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: for "1e" strtod stops after the 1, and "1-2" stops before
    // the minus, so both are refused.
    if (!digit || end != text.c_str() + text.size())
        return std::nullopt;
    return number;
}

/// Empty when the value fits the key, else what is wrong with it.
std::string NumberProblem(std::string_view key, std::string_view value)
{
    const std::optional<double> number = DecimalNumber(value);
    // Text that is no number can be of any length, so the message quotes only its first 40
    // characters.
    if (!number)
        return "not a number \"" + std::string(value.substr(0, 40)) + "\"";
    const NumberRange range = RangeOf(key);
    // An exponent too large for a double, as in "1e999", comes back infinite and is refused here.
    // For a whole-number key "1e6" passes and "2.5" does not, as its floor is 2.
    const bool inRange = std::isfinite(*number) &&
                         (range.lowOpen ? *number > range.low : *number >= range.low) &&
                         *number <= range.high && (!range.whole || std::floor(*number) == *number);
    if (!inRange)
        return "\"" + std::string(value) + "\" is out of range (" + range.what + ")";
    return {};
}

// Get returns a reference, so the answer for an unknown key needs an object that outlives the
// call.
const std::string kEmpty;
} // namespace

const std::vector<ClientConfig::Entry>& ClientConfig::Entries()
{
    static const std::vector<Entry> entries = {
        {"account_server", "http://127.0.0.1:8080", "account server base address (plain HTTP)"},
        {"time_url11", "http://127.0.0.1:8080/prism_volley/servertime.php",
         "first fallback time source (its Date header is read)"},
        {"time_url12", "http://127.0.0.1:8080/prism_volley/servertime.php", "second fallback time source"},
        {"time_url13", "http://127.0.0.1:8080/prism_volley/servertime.php", "third fallback time source"},
        {"music_credit_url", "http://127.0.0.1:8080/credits", "music-credit web page opened from the lobby"},
        {"rankings_page", "http://127.0.0.1:8080/rankings", "public rankings page, linked from every share"},
        {"ad_app_id", "desktop-app-prismvolley", "advertising service application identifier"},
        {"ad_banner_unit", "desktop-banner", "banner unit identifier (both banners)"},
        {"ad_interstitial_unit", "desktop-interstitial", "interstitial unit identifier"},
        {"ad_rewarded_unit", "desktop-rewarded", "rewarded-video unit identifier"},
        {"ad_second_game_id", "desktop-second-service", "second advertising service game identifier"},
        {"ad_keywords", "arcade,neon,brick,breaker,laser,casual,puzzle,action", "eight ad request keywords"},
        {"gameservice_app_id", "desktop-gameservice-prismvolley", "game-service application identifier"},
        {"http_connect_timeout", "10", "seconds an exchange may take to connect"},
        {"http_total_timeout", "30", "seconds an exchange may take in all"},
        {"http_header_timeout", "10", "seconds an exchange may take until its reply's header has ended"},
        {"http_low_speed_limit", "100", "bytes per second below which a transfer counts as stalled"},
        {"http_low_speed_time", "10", "seconds a transfer may stay below the low-speed limit"},
        {"reply_max_bytes", "1048576", "largest reply body read, in bytes"},
        {"reply_max_inflated_bytes", "8388608", "largest decompressed reply, in bytes"},
    };
    return entries;
}

ClientConfig::ClientConfig()
{
    for (const Entry& e : Entries())
        m_values.emplace(std::string(e.key), std::string(e.defaultValue));
}

// The map's transparent comparison finds the key from a view without building a string.
const std::string& ClientConfig::Get(std::string_view key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? kEmpty : it->second;
}

bool ClientConfig::Set(std::string_view key, std::string_view value)
{
    // Only existing entries are changed, never added, so the map keeps exactly the keys of
    // Entries().
    const auto it = m_values.find(key);
    if (it == m_values.end())
    {
        m_problems.push_back("unknown configuration key \"" + std::string(key) + "\"");
        return false;
    }
    if (IsUrlKey(key) && !IsValidUrl(key, value))
    {
        m_problems.push_back("configuration key \"" + std::string(key) + "\": not a usable address \"" +
                             std::string(value) + "\"");
        return false;
    }
    if (IsNumberKey(key))
    {
        if (const std::string problem = NumberProblem(key, value); !problem.empty())
        {
            m_problems.push_back("configuration key \"" + std::string(key) + "\": " + problem);
            return false;
        }
    }
    // The text is stored as written, so a limit given as "1e6" is read back as "1e6".
    std::string v(value);
    if (key == "account_server" || key == "rankings_page")
        while (v.size() > 7 && v.back() == '/')
            v.pop_back();
    it->second = std::move(v);
    return true;
}

void ClientConfig::ParseText(std::string_view text)
{
    std::size_t lineNumber = 0;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = TrimSpaces(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so reported numbers match the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first '=' separates, so a value may hold more of them, as in an address ending
        // in "?a=b". A '#' after the value belongs to the value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
        {
            m_problems.push_back("configuration line " + std::to_string(lineNumber) + " has no '='");
            continue;
        }
        Set(TrimSpaces(line.substr(0, eq)), TrimSpaces(line.substr(eq + 1)));
    }
}

void ClientConfig::ApplyEnvironment(const std::function<const char*(const char*)>& getValue)
{
    for (const Entry& e : Entries())
    {
        std::string name = "PV_";
        // Only a to z change: "time_url11" is looked up as PV_TIME_URL11.
        for (const char c : e.key)
            name.push_back(static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c));
        // An unset or empty variable leaves the current value alone, so the environment cannot
        // blank a setting, though a file line can blank one that is neither address nor number.
        if (const char* value = getValue(name.c_str()); value && *value)
            Set(e.key, value);
    }
}

void ClientConfig::ApplyEnvironment()
{
    ApplyEnvironment([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

std::vector<std::string> ClientConfig::AdKeywords() const
{
    std::vector<std::string> words;
    // The view points into the stored value, which stays unchanged during the loop; the words
    // returned are copies.
    std::string_view list = Get("ad_keywords");
    while (!list.empty())
    {
        const std::size_t comma = list.find(',');
        const std::string_view word = TrimSpaces(list.substr(0, comma));
        // Blank items are dropped: "arcade, ,neon," gives "arcade" and "neon".
        if (!word.empty())
            words.emplace_back(word);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return words;
}

/*
 * Builds a ServerConfig from the command line with CLI11. Declare registers the flags on an app,
 * each tied to a field or to a callback that writes one, and Parse then runs the app over the
 * arguments. What depends on the whole line, the Redis details and the words that are not flags,
 * is collected aside and applied after parsing. Usage makes the same declarations on a default
 * config, so help and parser share one list. A bad value ends in std::invalid_argument, and the
 * app holds references to the config, so the config must outlive parsing.
 */
#include "server/app/ServerConfig.h"

#include "server/app/UsageFormatter.h"
#include "server/ranking/RankingCalendar.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace pv::server
{
namespace
{
// Reads the whole text as a decimal integer within min and max, both included. With min 0, "12"
// passes, "12x" fails because reading stops at the x, and "-1" is read but falls below the range.
std::int64_t ToInteger(const std::string& flag, const std::string& text, std::int64_t min, std::int64_t max)
{
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text or a value too large for 64 bits sets ec; an end pointer short of the text's
    // end means trailing characters.
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument(flag + ": expected an integer from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got '" + text + "'");
    return value;
}

// Reads a number that is not negative, using the whole text. Callers that need a tighter range,
// such as ToDuration, check it themselves on the result.
double ToNumber(const std::string& flag, const std::string& text)
{
    // std::stod throws both for text that is no number and for one out of range; both are
    // swallowed here so that they end in the same message below, with the flag's name.
    try
    {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // Comparing used with the size refuses a tail, as in "5s". The comparison with 0 is also
        // false for NaN, which std::stod accepts as text.
        if (used == text.size() && value >= 0)
            return value;
    }
    catch (const std::exception&)
    {
    }
    throw std::invalid_argument(flag + ": expected a number >= 0, got '" + text + "'");
}

/// Seconds, fractions allowed, more than 0 and at most an hour.
std::chrono::milliseconds ToDuration(const std::string& flag, const std::string& text)
{
    const double seconds = ToNumber(flag, text);
    // ToNumber has already refused negative values, so the lower check is there for 0.
    if (seconds <= 0 || seconds > 3600)
        throw std::invalid_argument(flag + ": expected seconds above 0 and at most 3600, got '" + text + "'");
    // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0016 s gives 1.6 + 0.5 =
    // 2.1, so 2 ms, where the cast alone would give 1.
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
}

// Splits HOST:PORT into the host and port fields. "[::1]:8080" gives host "::1" and port 8080. The
// host is stored before the port is checked, so after a throw the settings may be half changed;
// Parse gives up its config in that case.
void ParseListen(const std::string& text, HttpSettings& http)
{
    // The last colon is the separator, as an IPv6 host has colons of its own.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("--listen: expected HOST:PORT, got '" + text + "'");
    std::string host = text.substr(0, colon);
    // Brackets only mark off an IPv6 address on the command line and are not part of the host. The
    // size check leaves a bare "[]" as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    http.host = host;
    // Port 0 is allowed and asks for a free port. "localhost:" fails here, because the text after
    // the colon is empty.
    http.port = static_cast<int>(ToInteger("--listen", text.substr(colon + 1), 0, 65535));
}
/// "*" or one origin (scheme://host[:port]): the text goes into a header as it is.
std::string ParseOrigin(const std::string& text)
{
    // Spaces, control characters and bytes from 0x7F up are refused, so the text cannot break the
    // header line it is put into. The empty check is needed because all_of is true for an empty
    // text.
    const bool printable = !text.empty() && std::all_of(text.begin(), text.end(),
                                                        [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    // A comma would mean a list, and just one origin is accepted. "*" passes without a scheme,
    // while "play.example.com" is refused for want of "://".
    if (!printable || text.find(',') != std::string::npos ||
        (text != "*" && text.find("://") == std::string::npos))
        throw std::invalid_argument(
            "--cors-origin: expected * or one origin such as https://play.example.com, "
            "got '" +
            text + "'");
    return text;
}

// UsageFormatter prints this text unchanged above the flags, so the line breaks here are those of
// the help.
constexpr const char* kUsage = R"(usage: prismvolley-server [flags]
       prismvolley-server [flags] admin block|unblock USERSEQ
       prismvolley-server [flags] admin top MODE [this|last|all]
       prismvolley-server [flags] admin flagged [LIMIT]
)";
// The width covers the flag column too: 110 - 30 leaves 80 characters for the meaning of a flag.
constexpr std::size_t kHelpWidth = 110;
constexpr std::size_t kFlagColumn = 30;

/// A number as --help shows a default: 50, 0.5.
std::string Shown(double value)
{
    std::ostringstream text;
    // Stream output drops trailing zeros, where std::to_string would show 0.5 as 0.500000.
    text << value;
    return text.str();
}

// The reverse of ToDuration, for showing defaults: 1500 ms becomes "1.5". The division is done in
// double to keep the fraction.
std::string ShownSeconds(std::chrono::milliseconds duration)
{
    return Shown(static_cast<double>(duration.count()) / 1000.0);
}

/// What a flag does with its value; throws std::invalid_argument with the flag's name when it is bad.
using Apply = std::function<void(const std::string&)>;

/// A flag with a value. valueName follows the flag in --help, shownDefault closes its meaning there ("" for
/// none). Every value is checked by our own parsers, so that the flags read numbers and ranges as before.
void AddFlag(CLI::App& app, const std::string& name, const std::string& valueName, const std::string& meaning,
             const std::string& shownDefault, Apply apply)
{
    // The value is taken as a string, so CLI11 converts nothing and apply decides what is valid.
    // default_str is for the help alone: apply does not run for a flag that is not given, and the
    // field then keeps its initial value.
    app.add_option_function<std::string>(name, std::move(apply), meaning)
        ->option_text(valueName)
        ->default_str(shownDefault);
}

/// An integer flag from min to max; its default is the field's value as declared.
template <class Integer>
void AddInteger(CLI::App& app, const std::string& name, const std::string& valueName,
                const std::string& meaning, Integer& field, std::int64_t min, std::int64_t max)
{
    // The callback runs during app.parse, long after this function has returned, so it copies the
    // name and bounds and refers only to the field, which must still exist then. The range is
    // checked before the cast, so min and max must fit the field's type.
    AddFlag(app, name, valueName, meaning, std::to_string(field),
            [&field, name, min, max](const std::string& v)
            { field = static_cast<Integer>(ToInteger(name, v, min, max)); });
}

/// A number >= 0.
void AddNumber(CLI::App& app, const std::string& name, const std::string& valueName,
               const std::string& meaning, double& field)
{
    AddFlag(app, name, valueName, meaning, Shown(field),
            [&field, name](const std::string& v) { field = ToNumber(name, v); });
}

/// Seconds above 0 and at most an hour, fractions allowed.
void AddSeconds(CLI::App& app, const std::string& name, const std::string& meaning,
                std::chrono::milliseconds& field)
{
    AddFlag(app, name, "S", meaning, ShownSeconds(field),
            [&field, name](const std::string& v) { field = ToDuration(name, v); });
}

/// Milliseconds from min to max.
void AddMilliseconds(CLI::App& app, const std::string& name, const std::string& meaning,
                     std::chrono::milliseconds& field, std::int64_t min, std::int64_t max)
{
    AddFlag(app, name, "MS", meaning, std::to_string(field.count()),
            [&field, name, min, max](const std::string& v)
            { field = std::chrono::milliseconds(ToInteger(name, v, min, max)); });
}

/// One of two words; the field is true for the second.
void AddChoice(CLI::App& app, const std::string& name, const std::string& meaning, bool& field,
               const std::string& first, const std::string& second)
{
    // The default shown follows the field: with sqliteFullSync false, --sqlite-sync shows
    // "normal", the first word.
    AddFlag(app, name, first + "|" + second, meaning, field ? second : first,
            [&field, name, first, second](const std::string& v)
            {
                // Words are compared exactly, so case matters and a shortened word is refused.
                if (v != first && v != second)
                    throw std::invalid_argument(name + ": expected " + first + " or " + second);
                field = v == second;
            });
}

// Takes any text unchecked, an empty one included. The shown default is separate from the field,
// so that an empty field can be shown as a word such as "none".
void AddText(CLI::App& app, const std::string& name, const std::string& valueName, const std::string& meaning,
             std::string& field, const std::string& shownDefault)
{
    AddFlag(app, name, valueName, meaning, shownDefault, [&field](const std::string& v) { field = v; });
}

/// Where the server listens and what it serves from: address, store, lists, version, clock.
void AddServiceFlags(CLI::App& app, ServerConfig& config)
{
    HttpSettings& http = config.http;
    AddFlag(app, "--listen", "HOST:PORT", "listen address; port 0 picks a free one",
            http.host + ":" + std::to_string(http.port),
            [&http](const std::string& v) { ParseListen(v, http); });
    AddText(app, "--db", "ADDRESS", "sqlite:PATH or a postgresql:// connection URI", config.database,
            config.database);
    AddInteger(app, "--db-connections", "N", "SQLite readers (up to 16) or PostgreSQL connections",
               config.databaseConnections, 1, 1024);
    AddChoice(
        app, "--sqlite-sync",
        "normal: a committed write survives a killed process; full: also a power loss, at a cost per write",
        config.sqliteFullSync, "normal", "full");
    AddInteger(app, "--top", "N", "rows per ranking list", config.ranking.topN, 1, 1000);
    AddText(app, "--version-name", "TEXT", "newest client version name (\"version\" reply)",
            config.commands.versionName, config.commands.versionName);
    // The upper bound is the largest signed 32-bit integer.
    AddInteger(app, "--version-code", "N", "newest client version code", config.commands.versionCode, 0,
               2147483647);
    // The shown "UTC" is written by hand and has to agree with the initial clockZone of 0 minutes.
    AddFlag(app, "--clock-zone", "ZONE", "zone of the server's wall clock: UTC, +HH:MM or -HH:MM", "UTC",
            [&config](const std::string& v)
            {
                const auto zone = RankingCalendar::ParseZone(v);
                if (!zone)
                    throw std::invalid_argument("--clock-zone: expected UTC, +HH:MM or -HH:MM, got '" + v +
                                                "'");
                config.clockZone = *zone;
            });
}

/// The bounds every connection and request lives within, and the limit per peer address.
void AddConnectionFlags(CLI::App& app, HttpSettings& http)
{
    AddInteger(app, "--threads", "N", "worker threads that run requests (a storage call blocks its worker)",
               http.threads, 1, 4096);
    // The shown default is a phrase and not a number, so this cannot go through AddInteger, which
    // prints the field's value.
    AddFlag(app, "--io-threads", "N", "threads that move the bytes of all connections", "cores, at most 4",
            [&http](const std::string& v)
            { http.ioThreads = static_cast<int>(ToInteger("--io-threads", v, 1, 64)); });
    AddInteger(app, "--max-connections", "N", "open connections at most; one more is answered 503 and closed",
               http.maxConnections, 1, 1000000);
    AddInteger(
        app, "--max-connections-per-address", "N",
        "open connections of one peer address; one more is answered 503 and closed at once (0 = no limit; "
        "behind a balancer set 0 and limit at the balancer)",
        http.maxConnectionsPerAddress, 0, 1000000);
    AddInteger(app, "--keep-alive-max", "N", "requests per connection before it is closed",
               http.keepAliveMaxCount, 1, 2000000000);
    AddInteger(app, "--keep-alive-timeout", "S",
               "idle seconds (no request begun, also on a new connection) before a connection is closed",
               http.keepAliveTimeoutSeconds, 0, 3600);
    AddSeconds(app, "--header-timeout",
               "seconds from a request's first byte to its complete header; then 408", http.headerTimeout);
    AddSeconds(app, "--request-timeout",
               "seconds from a request's first byte to its reply sent (a slower body gets 408)",
               http.requestTimeout);
    // The bounds run from 256 bytes to 1 << 20, which is 1048576 bytes or 1 MiB.
    AddInteger(app, "--max-header", "BYTES",
               "request line and header fields together; more is refused with 431", http.maxHeaderBytes, 256,
               1 << 20);
    // The upper bound, 1 << 24, is 16777216 bytes or 16 MiB.
    AddInteger(app, "--max-body", "BYTES",
               "larger bodies, chunked or not, are refused with 413 as they arrive", http.maxBodyBytes, 64,
               1 << 24);
    AddMilliseconds(app, "--max-queue-wait",
                    "a request that waited longer for a free worker is answered 503 without running",
                    http.maxQueueWait, 1, 3600000);
    AddSeconds(app, "--shutdown-grace",
               "on SIGTERM or SIGINT, how long requests in progress may take to finish", http.shutdownGrace);
    AddNumber(app, "--ip-rate", "R", "requests per second per peer address (0 = off)", http.ipRate);
    AddNumber(app, "--ip-burst", "B", "requests a peer address may make at once", http.ipBurst);
}

/// What the commands allow an account: its rate, unsigned commands, plausible scores, names.
void AddAccountFlags(CLI::App& app, ServerConfig& config)
{
    AddNumber(app, "--user-rate", "R",
              "requests per second per account, counting only commands signed by it (0 = off)",
              config.commands.userRate);
    AddNumber(app, "--user-burst", "B", "requests an account may make at once", config.commands.userBurst);
    // A flag without a value: CLI11 sets the bool itself when the flag is present.
    app.add_flag("--allow-unsigned", config.commands.allowUnsigned,
                 "accept commands for an account that carry no secret (default: refused, 403)");
    // The 1 is widened to 64 bits before the shift, since shifting a 32-bit int by 40 is
    // undefined.
    AddInteger(app, "--max-points-per-second", "P", "plausibility ceiling, points per second of game time",
               config.ranking.maxPointsPerSecond, 1, std::int64_t(1) << 40);
    // The default is told in the meaning itself, so the shown default is left empty and no
    // "(default ...)" is added.
    AddText(app, "--forbidden-names", "PATH",
            "the forbidden-name table (the game's own table file); by default ForbiddenNames.xml in "
            "../share/prismvolley-server or ../share/games/prismvolley beside the program",
            config.forbiddenNamesPath, "");
}

/// The web build and the public /rankings pages.
void AddWebFlags(CLI::App& app, ServerConfig& config)
{
    // ParseOrigin throws before the assignment, so a refused origin never reaches the settings.
    AddFlag(app, "--cors-origin", "ORIGIN",
            "answer CORS for the web build: * or one origin such as https://play.example.com", "off",
            [&config](const std::string& v) { config.http.corsOrigin = ParseOrigin(v); });
    AddText(app, "--static-dir", "DIR", "serve the files of DIR to GET requests (the web build of the game)",
            config.http.staticDir, "none");
    AddText(app, "--language-table", "PATH",
            "the texts of the /rankings pages (the game's own table); by default language_table.xml found as "
            "for --forbidden-names",
            config.pages.languageTable, "");
    AddText(app, "--flags-dir", "DIR", "the country flags of the /rankings pages (famfamfam-flag-png)",
            config.pages.flagsDir, config.pages.flagsDir);
}

/// Settings of a fleet's Redis that are applied once the whole command line is read, as they need --redis.
struct FleetFlags
{
    // Empty means the flag was not given, which differs from giving it with the default value:
    // only a given flag requires --redis.
    std::optional<std::string> prefix;
    std::optional<int> connections;
};

/// One instance of a fleet: the Redis that holds the rank index, the per-account limit and the clock.
void AddFleetFlags(CLI::App& app, ServerConfig& config, FleetFlags& fleet)
{
    // config.redis is empty until --redis is read, so the defaults for the help come from a
    // RedisSettings made here.
    const RedisSettings defaults;
    AddFlag(
        app, "--redis", "ADDRESS",
        "redis://HOST:PORT: run as one instance of a fleet; the rank index, the per-account limit and the "
        "clock that decides the week live in that Redis",
        "none: boards in memory, limit and clock of this process",
        [&config](const std::string& v)
        {
            // The address is parsed before config.redis is created, so a throw from FromAddress
            // leaves the config without a Redis.
            const RedisSettings parsed = RedisSettings::FromAddress(v);
            // Only host and port are taken from the address; the other settings keep their initial
            // values until ApplyFleetFlags changes them.
            RedisSettings& redis = config.redis ? *config.redis : config.redis.emplace();
            redis.host = parsed.host;
            redis.port = parsed.port;
        });
    AddFlag(app, "--redis-prefix", "TEXT",
            "first part of every Redis key (several fleets or tests on one Redis)", defaults.prefix,
            [&fleet](const std::string& v)
            {
                // An empty prefix is refused as well. In a Redis Cluster, braces in a key select
                // the part that is hashed to a slot.
                if (v.empty() || v.find_first_of(" {}") != std::string::npos)
                    throw std::invalid_argument("--redis-prefix: expected a word without spaces or braces");
                // Held in fleet and not written to config.redis, which may not exist yet when this
                // runs.
                fleet.prefix = v;
            });
    AddFlag(app, "--redis-connections", "N", "connections to Redis", std::to_string(defaults.connections),
            [&fleet](const std::string& v)
            { fleet.connections = static_cast<int>(ToInteger("--redis-connections", v, 1, 1024)); });
    // Goes straight into the config, as the field exists with or without --redis; so this flag is
    // accepted without it.
    AddMilliseconds(app, "--clock-sync", "how often an instance reads the fleet's clock from Redis",
                    config.clockSyncPeriod, 10, 60000);
}

// Moves the Redis details into the config. It must run after parsing, when it is settled whether
// --redis was given, so the flags may stand in any order.
void ApplyFleetFlags(const FleetFlags& fleet, ServerConfig& config)
{
    // This check also guards the dereferences below: past it, a prefix or a connection count
    // implies that config.redis has a value.
    if ((fleet.prefix || fleet.connections) && !config.redis)
        throw std::invalid_argument("--redis-prefix and --redis-connections need --redis");
    if (fleet.prefix)
        config.redis->prefix = *fleet.prefix;
    if (fleet.connections)
        config.redis->connections = *fleet.connections;
}

// Adds the log format and the help flag. Asking for help merely sets config.help, so Parse still
// checks the rest of the line and the caller has to print the text.
void AddOutputFlags(CLI::App& app, ServerConfig& config)
{
    AddFlag(app, "--log-format", "text|json", "log lines as text or as one JSON object each", "text",
            [&config](const std::string& v)
            {
                if (v != "text" && v != "json")
                    throw std::invalid_argument("--log-format: expected text or json");
                config.logFormat = v == "json" ? Log::Format::Json : Log::Format::Text;
            });
    app.add_flag("-h,--help", config.help, "this text");
}

/// The words that are not flags: "admin" and then the operator command (flags may come before or after).
void ApplyWords(const std::vector<std::string>& words, ServerConfig& config)
{
    // No words means that the server is to serve, so admin stays false.
    if (words.empty())
        return;
    if (words.front() != "admin")
        throw std::invalid_argument("unexpected argument '" + words.front() + "'");
    config.admin = true;
    // The operator command is passed on unchecked: "admin top 3 last" leaves "top", "3", "last",
    // and "admin" alone leaves an empty list.
    config.adminArgs.assign(words.begin() + 1, words.end());
}

/// Every flag of the server on one CLI11 app, writing into config; the words go to words.
void Declare(CLI::App& app, ServerConfig& config, FleetFlags& fleet, std::vector<std::string>& words)
{
    app.name("prismvolley-server");
    app.formatter(std::make_shared<UsageFormatter>(kUsage, kHelpWidth));
    // The width is stored in the formatter, so it must be set after the formatter has been
    // replaced.
    app.get_formatter()->column_width(kFlagColumn);
    // Without a name this removes CLI11's built-in help flag, which would end parsing with an
    // exception; AddOutputFlags declares a plain one under the same names.
    app.set_help_flag();
    app.allow_extras(); // unknown flags are reported below, in our words
    // These defaults apply to options added afterwards, so this must come before the Add calls.
    // With TakeLast a repeated flag is no error and its last value counts: "--top 5 --top 9" gives
    // 9.
    app.option_defaults()->group("flags")->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    AddServiceFlags(app, config);
    AddConnectionFlags(app, config.http);
    AddAccountFlags(app, config);
    AddWebFlags(app, config);
    AddFleetFlags(app, config, fleet);
    AddOutputFlags(app, config);
    // The empty group hides this entry from the help. TakeAll replaces the TakeLast set above, as
    // each word is needed.
    app.add_option("words", words)->group("")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}
} // namespace

// Nothing is parsed here, so no callback runs and the defaults shown are the initial values of a
// new config.
std::string ServerConfig::Usage()
{
    ServerConfig config;
    FleetFlags fleet;
    std::vector<std::string> words;
    CLI::App app;
    Declare(app, config, fleet, words);
    return app.help();
}

// Declares the flags, parses, refuses leftovers and then applies the Redis details and the words.
// The caller gets a config only if every step passed.
ServerConfig ServerConfig::Parse(const std::vector<std::string>& args)
{
    ServerConfig config;
    FleetFlags fleet;
    std::vector<std::string> words;
    CLI::App app;
    Declare(app, config, fleet, words);
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes the arguments last first
    try
    {
        // The callbacks run in here. Their std::invalid_argument is no CLI::ParseError, so it
        // passes both handlers below with its message unchanged.
        app.parse(reversed);
    }
    catch (const CLI::ArgumentMismatch& e)
    {
        // "--top: 1 required TEXT missing": a flag at the end of the line without its value.
        const std::string message = e.what();
        // Keeps the flag's name and replaces the rest, giving "--top: missing value".
        const auto colon = message.find(':');
        throw std::invalid_argument(
            colon == std::string::npos ? message : message.substr(0, colon) + ": missing value");
    }
    catch (const CLI::ParseError& e)
    {
        // ArgumentMismatch is a ParseError too, so its handler has to stand before this one.
        throw std::invalid_argument(e.what());
    }
    // The loop throws on its first pass, so just the first leftover is reported.
    for (const std::string& extra : app.remaining())
        throw std::invalid_argument(extra.starts_with("-") ? "unknown flag " + extra
                                                           : "unexpected argument '" + extra + "'");
    ApplyFleetFlags(fleet, config);
    ApplyWords(words, config);
    return config;
}

} // namespace pv::server

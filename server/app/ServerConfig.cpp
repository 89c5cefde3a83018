#include "server/app/ServerConfig.h"

#include "server/ranking/RankingCalendar.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace pv::server
{
namespace
{
std::int64_t ToInteger(const std::string& flag, const std::string& text, std::int64_t min, std::int64_t max)
{
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
        throw std::invalid_argument(flag + ": expected an integer from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got '" + text + "'");
    return value;
}

double ToNumber(const std::string& flag, const std::string& text)
{
    try
    {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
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
    if (seconds <= 0 || seconds > 3600)
        throw std::invalid_argument(flag + ": expected seconds above 0 and at most 3600, got '" + text + "'");
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
}

void ParseListen(const std::string& text, HttpSettings& http)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("--listen: expected HOST:PORT, got '" + text + "'");
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    http.host = host;
    http.port = static_cast<int>(ToInteger("--listen", text.substr(colon + 1), 0, 65535));
}
/// "*" or one origin (scheme://host[:port]): the text goes into a header as it is.
std::string ParseOrigin(const std::string& text)
{
    const bool printable = !text.empty() && std::all_of(text.begin(), text.end(),
                                                        [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    if (!printable || text.find(',') != std::string::npos ||
        (text != "*" && text.find("://") == std::string::npos))
        throw std::invalid_argument(
            "--cors-origin: expected * or one origin such as https://play.example.com, "
            "got '" +
            text + "'");
    return text;
}
} // namespace

std::string ServerConfig::Usage()
{
    return R"(usage: prismvolley-server [flags]
       prismvolley-server [flags] admin block|unblock USERSEQ
       prismvolley-server [flags] admin top MODE [this|last|all]
       prismvolley-server [flags] admin flagged [LIMIT]

flags:
  --listen HOST:PORT          listen address (default 127.0.0.1:8080; port 0 picks a free one)
  --db ADDRESS                sqlite:PATH (default sqlite:prismvolley.db) or postgresql://...
  --db-connections N          SQLite readers or PostgreSQL connections (default 8)
  --sqlite-sync normal|full   full also survives a power loss, at a cost per write (default normal)
  --top N                     rows per ranking list (default 50)
  --version-name TEXT         newest client version name (default 1.0.0)
  --version-code N            newest client version code (default 1)
  --clock-zone ZONE           zone of the server's wall clock: UTC, +HH:MM or -HH:MM (default UTC)
  --threads N                 worker threads that run requests (default 64)
  --io-threads N              threads that move the bytes of all connections (default: cores, at most 4)
  --max-connections N         open connections at most; more are answered 503 (default 20000)
  --max-connections-per-address N
                              open connections of one peer address; more are answered 503 at once
                              (default 256; 0 = no limit; behind a balancer, limit at the balancer)
  --keep-alive-max N          requests per connection (default 100)
  --keep-alive-timeout S      idle seconds (no request begun) before a connection is closed (default 5)
  --header-timeout S          seconds from a request's first byte to its complete header (default 5)
  --request-timeout S         seconds from a request's first byte to its reply sent (default 15)
  --max-header BYTES          largest request line and header fields; more is 431 (default 8192)
  --max-body BYTES            largest request body, chunked or not; more is 413 (default 16384)
  --max-queue-wait MS         a request that waited longer for a worker is answered 503 (default 2000)
  --shutdown-grace S          on SIGTERM, seconds requests in progress may take to finish (default 5)
  --ip-rate R --ip-burst B    requests per second and burst per peer address (default 50, 200; 0 = off)
  --user-rate R --user-burst B  the same per account (default 2, 20; 0 = off)
  --allow-unsigned            accept commands for an account without its secret (default: refused, 403)
  --max-points-per-second P   plausibility ceiling per second of game time (default 2000)
  --forbidden-names PATH      forbidden-name table (default: the shipped assets/ForbiddenNames.xml)
  --cors-origin ORIGIN        answer CORS for this origin ("*" or e.g. https://play.example.com; default off)
  --static-dir DIR            serve the files of DIR to GET requests (the web build; default none)
  --redis ADDRESS             redis://HOST:PORT: run as one instance of a fleet; the rank index, the
                              per-account limit and the clock that decides the week live in that Redis
                              (default: none; boards in memory, limit and clock of this process)
  --redis-prefix TEXT         first part of every Redis key (default pv:), for several fleets on one Redis
  --redis-connections N       connections to Redis (default 16)
  --clock-sync MS             how often the fleet clock is read from Redis (default 250)
  --log-format text|json      log lines as text (default) or as one JSON object each
  --language-table PATH       the texts of the /rankings pages (default: the shipped assets/language_table.xml)
  --flags-dir DIR             country flags of the /rankings pages (default /usr/share/flags/countries/16x11)
  --help                      this text
)";
}

ServerConfig ServerConfig::Parse(const std::vector<std::string>& args)
{
    ServerConfig config;
    std::optional<std::string> pendingPrefix;
    std::optional<int> pendingConnections;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& flag = args[i];
        if (!flag.starts_with("-"))
        {
            // Positional words: "admin" and then the operator command; flags may come before or after.
            if (!config.admin && flag == "admin")
                config.admin = true;
            else if (config.admin)
                config.adminArgs.push_back(flag);
            else
                throw std::invalid_argument("unexpected argument '" + flag + "'");
            continue;
        }
        if (flag == "--help" || flag == "-h")
        {
            config.help = true;
            continue;
        }
        if (flag == "--allow-unsigned")
        {
            config.commands.allowUnsigned = true;
            continue;
        }
        if (i + 1 >= args.size())
            throw std::invalid_argument(flag + ": missing value");
        const std::string& value = args[++i];
        if (flag == "--listen")
            ParseListen(value, config.http);
        else if (flag == "--db")
            config.database = value;
        else if (flag == "--db-connections")
            config.databaseConnections = static_cast<int>(ToInteger(flag, value, 1, 1024));
        else if (flag == "--sqlite-sync")
        {
            if (value != "normal" && value != "full")
                throw std::invalid_argument("--sqlite-sync: expected normal or full");
            config.sqliteFullSync = value == "full";
        }
        else if (flag == "--top")
            config.ranking.topN = static_cast<std::size_t>(ToInteger(flag, value, 1, 1000));
        else if (flag == "--version-name")
            config.commands.versionName = value;
        else if (flag == "--version-code")
            config.commands.versionCode = static_cast<int>(ToInteger(flag, value, 0, 2147483647));
        else if (flag == "--clock-zone")
        {
            const auto zone = RankingCalendar::ParseZone(value);
            if (!zone)
                throw std::invalid_argument("--clock-zone: expected UTC, +HH:MM or -HH:MM, got '" + value +
                                            "'");
            config.clockZone = *zone;
        }
        else if (flag == "--threads")
            config.http.threads = static_cast<int>(ToInteger(flag, value, 1, 4096));
        else if (flag == "--keep-alive-max")
            config.http.keepAliveMaxCount = static_cast<int>(ToInteger(flag, value, 1, 2000000000));
        else if (flag == "--keep-alive-timeout")
            config.http.keepAliveTimeoutSeconds = static_cast<int>(ToInteger(flag, value, 0, 3600));
        else if (flag == "--io-threads")
            config.http.ioThreads = static_cast<int>(ToInteger(flag, value, 1, 64));
        else if (flag == "--max-connections")
            config.http.maxConnections = static_cast<std::size_t>(ToInteger(flag, value, 1, 1000000));
        else if (flag == "--header-timeout")
            config.http.headerTimeout = ToDuration(flag, value);
        else if (flag == "--request-timeout")
            config.http.requestTimeout = ToDuration(flag, value);
        else if (flag == "--max-header")
            config.http.maxHeaderBytes = static_cast<std::size_t>(ToInteger(flag, value, 256, 1 << 20));
        else if (flag == "--shutdown-grace")
            config.http.shutdownGrace = ToDuration(flag, value);
        else if (flag == "--max-queue-wait")
            config.http.maxQueueWait = std::chrono::milliseconds(ToInteger(flag, value, 1, 3600000));
        else if (flag == "--max-body")
            config.http.maxBodyBytes = static_cast<std::size_t>(ToInteger(flag, value, 64, 1 << 24));
        else if (flag == "--ip-rate")
            config.http.ipRate = ToNumber(flag, value);
        else if (flag == "--ip-burst")
            config.http.ipBurst = ToNumber(flag, value);
        else if (flag == "--user-rate")
            config.commands.userRate = ToNumber(flag, value);
        else if (flag == "--user-burst")
            config.commands.userBurst = ToNumber(flag, value);
        else if (flag == "--max-points-per-second")
            config.ranking.maxPointsPerSecond = ToInteger(flag, value, 1, std::int64_t(1) << 40);
        else if (flag == "--forbidden-names")
            config.forbiddenNamesPath = value;
        else if (flag == "--cors-origin")
            config.http.corsOrigin = ParseOrigin(value);
        else if (flag == "--static-dir")
            config.http.staticDir = value;
        else if (flag == "--max-connections-per-address")
            config.http.maxConnectionsPerAddress =
                static_cast<std::size_t>(ToInteger(flag, value, 0, 1000000));
        else if (flag == "--redis")
        {
            const RedisSettings parsed = RedisSettings::FromAddress(value);
            RedisSettings& redis = config.redis ? *config.redis : config.redis.emplace();
            redis.host = parsed.host;
            redis.port = parsed.port;
        }
        else if (flag == "--redis-prefix")
        {
            if (value.empty() || value.find_first_of(" {}") != std::string::npos)
                throw std::invalid_argument("--redis-prefix: expected a word without spaces or braces");
            pendingPrefix = value;
        }
        else if (flag == "--redis-connections")
            pendingConnections = static_cast<int>(ToInteger(flag, value, 1, 1024));
        else if (flag == "--clock-sync")
            config.clockSyncPeriod = std::chrono::milliseconds(ToInteger(flag, value, 10, 60000));
        else if (flag == "--log-format")
        {
            if (value != "text" && value != "json")
                throw std::invalid_argument("--log-format: expected text or json");
            config.logFormat = value == "json" ? Log::Format::Json : Log::Format::Text;
        }
        else if (flag == "--language-table")
            config.pages.languageTable = value;
        else if (flag == "--flags-dir")
            config.pages.flagsDir = value;
        else
            throw std::invalid_argument("unknown flag " + flag);
    }
    if ((pendingPrefix || pendingConnections) && !config.redis)
        throw std::invalid_argument("--redis-prefix and --redis-connections need --redis");
    if (pendingPrefix)
        config.redis->prefix = *pendingPrefix;
    if (pendingConnections)
        config.redis->connections = *pendingConnections;
    return config;
}

} // namespace pv::server

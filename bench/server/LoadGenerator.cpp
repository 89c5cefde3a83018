// prismvolley-loadgen: load for the account server and the same workload on Redis sorted sets.
//
//   prismvolley-loadgen seed --db sqlite:PATH --players N
//       creates N accounts with a random best this week and all time in mode 0 (one transaction), all
//       with the account secret kLoadSecret that the "http" load signs its commands with
//   prismvolley-loadgen http --port P --players N --connections C --seconds S [--idle I]
//       "inputrank" submissions of random players and scores over C keep-alive connections; prints
//       {"requests":..,"rps":..,"p50_ms":..,"p99_ms":..,"errors":..}. With --idle, the load runs twice:
//       once alone, then again while I further connections stay open and idle (each made one "version"
//       request first and is asked again at the end); the line then reports the second run and adds
//       "idle_connections" (how many were still served at the end) and "p99_ms_without_idle".
//   prismvolley-loadgen redis --port P --players N --connections C --seconds S
//       seeds a sorted set of N members, then per submission ZADD GT + ZREVRANK + ZREVRANGE 0 49 WITHSCORES
//       (pipelined in one round trip); prints {"requests":..,"rps":..,"p50_ms":..,"p99_ms":..,"errors":..}
//
// Every request loop is bounded by a request count and a time limit, and talks to 127.0.0.1 only.
#include "server/app/AccountSecrets.h"
#include "server/ranking/RankingCalendar.h"
#include "server/storage/Storage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMaxRequestsPerConnection = 5'000'000;
constexpr std::int32_t kScoreRange = 1'000'000;
/// The secret of every seeded account (load accounts only; a real login issues a random one).
constexpr const char* kLoadSecret = "10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad10ad";

std::map<std::string, std::string> ParseFlags(int argc, char** argv)
{
    std::map<std::string, std::string> flags;
    for (int i = 2; i + 1 < argc; i += 2)
        flags[argv[i]] = argv[i + 1];
    return flags;
}

std::int64_t Flag(const std::map<std::string, std::string>& flags, const std::string& name,
                  std::int64_t fallback)
{
    const auto it = flags.find(name);
    return it == flags.end() ? fallback : std::stoll(it->second);
}

/// A blocking loopback TCP connection.
class Connection
{
public:
    explicit Connection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
        const int one = 1;
        if (m_fd >= 0)
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Ok() const { return m_fd >= 0; }

    bool Send(const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size())
        {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// Makes sure at least n unread bytes are buffered.
    bool Fill(std::size_t n)
    {
        while (m_buffer.size() - m_pos < n)
        {
            if (m_pos > 0 && m_pos == m_buffer.size())
            {
                m_buffer.clear();
                m_pos = 0;
            }
            char chunk[65536];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    /// Reads up to and including the delimiter.
    bool ReadUntil(const std::string& delimiter, std::string& out)
    {
        for (;;)
        {
            const auto at = m_buffer.find(delimiter, m_pos);
            if (at != std::string::npos)
            {
                out.assign(m_buffer, m_pos, at + delimiter.size() - m_pos);
                m_pos = at + delimiter.size();
                return true;
            }
            if (!Fill(m_buffer.size() - m_pos + 1))
                return false;
        }
    }

    bool Skip(std::size_t n)
    {
        if (!Fill(n))
            return false;
        m_pos += n;
        return true;
    }

private:
    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

/// Reads one HTTP/1.1 response; returns its status (0 on a broken connection).
int ReadHttpResponse(Connection& c)
{
    std::string head;
    if (!c.ReadUntil("\r\n\r\n", head))
        return 0;
    const int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    std::size_t length = 0;
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
    return c.Skip(length) ? status : 0;
}

/// Skips one RESP reply; false on a broken connection or an error reply.
bool ReadRespReply(Connection& c)
{
    std::string line;
    if (!c.ReadUntil("\r\n", line))
        return false;
    switch (line[0])
    {
    case '+':
    case ':':
        return true;
    case '$':
    {
        const long n = std::atol(line.c_str() + 1);
        return n < 0 || c.Skip(static_cast<std::size_t>(n) + 2);
    }
    case '*':
    {
        const long n = std::atol(line.c_str() + 1);
        for (long i = 0; i < n; ++i)
            if (!ReadRespReply(c))
                return false;
        return true;
    }
    default:
        std::cerr << "redis: " << line;
        return false;
    }
}

std::string Resp(const std::vector<std::string>& parts)
{
    std::string out = "*" + std::to_string(parts.size()) + "\r\n";
    for (const auto& p : parts)
        out += "$" + std::to_string(p.size()) + "\r\n" + p + "\r\n";
    return out;
}

struct Totals
{
    std::int64_t requests = 0;
    std::int64_t errors = 0;
    double seconds = 0;
    std::vector<std::uint32_t> latenciesUs;
};

/// Runs `connections` loops of one exchange each for `seconds`, after a short warm-up that is not counted.
template <typename Exchange>
Totals RunLoad(int connections, double seconds, Exchange exchange)
{
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::vector<Totals> perThread(static_cast<std::size_t>(connections));
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t)
        threads.emplace_back(
            [&, t]
            {
                Totals& mine = perThread[static_cast<std::size_t>(t)];
                mine.latenciesUs.reserve(1 << 20);
                std::mt19937_64 random(0x5eed + static_cast<std::uint64_t>(t));
                auto state = exchange.Open();
                for (std::int64_t i = 0;
                     i < kMaxRequestsPerConnection && !stop.load(std::memory_order_relaxed); ++i)
                {
                    const auto start = Clock::now();
                    const bool ok = exchange.Run(state, random);
                    const auto us =
                        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
                    if (!measuring.load(std::memory_order_relaxed))
                        continue;
                    ++mine.requests;
                    if (!ok)
                    {
                        ++mine.errors;
                        state = exchange.Open();
                    }
                    mine.latenciesUs.push_back(static_cast<std::uint32_t>(us));
                }
            });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // warm-up
    measuring = true;
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    stop = true;
    for (auto& t : threads)
        t.join();
    Totals all;
    all.seconds = elapsed;
    for (auto& t : perThread)
    {
        all.requests += t.requests;
        all.errors += t.errors;
        all.latenciesUs.insert(all.latenciesUs.end(), t.latenciesUs.begin(), t.latenciesUs.end());
    }
    return all;
}

double Percentile(std::vector<std::uint32_t>& values, double p)
{
    if (values.empty())
        return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index] / 1000.0;
}

/// The JSON fields of a run, without the braces.
std::string Fields(Totals totals)
{
    const double rps =
        totals.seconds > 0 ? static_cast<double>(totals.requests - totals.errors) / totals.seconds : 0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "\"requests\":%lld,\"rps\":%.0f,\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"errors\":%lld",
                  static_cast<long long>(totals.requests), rps, Percentile(totals.latenciesUs, 0.50),
                  Percentile(totals.latenciesUs, 0.99), static_cast<long long>(totals.errors));
    return text;
}

void Report(Totals totals)
{
    std::printf("{%s}\n", Fields(std::move(totals)).c_str());
}

/// One "version" request on an open connection; true on a 200 answer.
bool AskVersion(Connection& c)
{
    static const std::string kRequest = "POST /prism_volley/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: 11\r\n\r\ncmd=version";
    return c.Ok() && c.Send(kRequest) && ReadHttpResponse(c) == 200;
}

/// Every connection is a descriptor: allow as many as the system lets this process have.
void RaiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

/// Opens n connections that each make one request and then stay idle.
std::vector<std::unique_ptr<Connection>> OpenIdle(int port, std::int64_t n)
{
    std::vector<std::unique_ptr<Connection>> idle;
    idle.reserve(static_cast<std::size_t>(n));
    std::int64_t failed = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        auto c = std::make_unique<Connection>(port);
        if (!AskVersion(*c))
            ++failed;
        idle.push_back(std::move(c));
    }
    std::fprintf(stderr, "opened %lld idle connections (%lld refused)\n", static_cast<long long>(n),
                 static_cast<long long>(failed));
    return idle;
}

/// How many of the idle connections are still open and served.
std::int64_t StillServed(std::vector<std::unique_ptr<Connection>>& idle)
{
    std::int64_t served = 0;
    for (auto& c : idle)
        served += AskVersion(*c) ? 1 : 0;
    return served;
}

/// One "inputrank" per exchange, as the game sends it.
struct HttpInputRank
{
    int port;
    std::int64_t players;
    std::int32_t weekKey;
    std::int32_t scoreRange;

    std::unique_ptr<Connection> Open() const { return std::make_unique<Connection>(port); }

    bool Run(std::unique_ptr<Connection>& c, std::mt19937_64& random) const
    {
        if (!c->Ok())
            return false;
        const std::int64_t user =
            1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(players));
        const std::int32_t score =
            static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(scoreRange));
        const std::string body =
            "cmd=inputrank&userseq=" + std::to_string(user) + "&score=" + std::to_string(score) +
            "&timer=3600&unscaledtimer=3700&servertimer=01%3A01%3A40&platform=11&version=1"
            "&count=0&storetype=0&weekkey=" +
            std::to_string(weekKey) + "&modetype=0&secret=" + kLoadSecret;
        const std::string request = "POST /prism_volley/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Accept: application/json;q=0.9;*/*;q=0.8;\r\nAccept-Encoding: gzip\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        return c->Send(request) && ReadHttpResponse(*c) == 200;
    }
};

/// The same submission on a Redis sorted set: ZADD GT, ZREVRANK, ZREVRANGE 0 49, in one round trip.
struct RedisInputRank
{
    int port;
    std::int64_t players;

    std::unique_ptr<Connection> Open() const { return std::make_unique<Connection>(port); }

    bool Run(std::unique_ptr<Connection>& c, std::mt19937_64& random) const
    {
        if (!c->Ok())
            return false;
        const std::string member = std::to_string(1 + random() % static_cast<std::uint64_t>(players));
        const std::string score = std::to_string(random() % kScoreRange);
        const std::string request = Resp({"ZADD", "board", "GT", score, member}) +
                                    Resp({"ZREVRANK", "board", member}) +
                                    Resp({"ZREVRANGE", "board", "0", "49", "WITHSCORES"});
        return c->Send(request) && ReadRespReply(*c) && ReadRespReply(*c) && ReadRespReply(*c);
    }
};

int Seed(const std::map<std::string, std::string>& flags)
{
    const std::int64_t players = Flag(flags, "--players", 1'000'000);
    const auto storage = pv::server::OpenStorage(flags.at("--db"), 1);
    const pv::server::RankingCalendar calendar;
    const std::int32_t week = calendar.WeekKeyAt(std::chrono::system_clock::now());
    const std::int32_t boards[] = {week, pv::server::kAllTimeBoard};
    std::mt19937_64 random(42);
    const auto start = Clock::now();
    storage->SeedPlayers(
        players, 0, boards, [&](std::int64_t) { return std::int32_t(random() % kScoreRange); },
        pv::server::AccountSecrets::Hash(kLoadSecret));
    std::fprintf(stderr, "seeded %lld players for week %d in %.1f s\n", static_cast<long long>(players), week,
                 std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

int SeedRedis(int port, std::int64_t players)
{
    Connection c(port);
    if (!c.Ok())
        return 1;
    std::mt19937_64 random(42);
    if (!c.Send(Resp({"DEL", "board"})) || !ReadRespReply(c))
        return 1;
    constexpr std::int64_t kBatch = 1000;
    for (std::int64_t first = 1; first <= players; first += kBatch)
    {
        std::vector<std::string> command = {"ZADD", "board"};
        for (std::int64_t m = first; m < first + kBatch && m <= players; ++m)
        {
            command.push_back(std::to_string(random() % kScoreRange));
            command.push_back(std::to_string(m));
        }
        if (!c.Send(Resp(command)) || !ReadRespReply(c))
            return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: prismvolley-loadgen seed|http|redis [--flag value ...]\n";
        return 2;
    }
    const std::string command = argv[1];
    const auto flags = ParseFlags(argc, argv);
    const std::int64_t players = Flag(flags, "--players", 1'000'000);
    const int connections = static_cast<int>(Flag(flags, "--connections", 32));
    const double seconds = static_cast<double>(Flag(flags, "--seconds", 10));
    const int port = static_cast<int>(Flag(flags, "--port", 0));
    if (command == "seed")
        return Seed(flags);
    if (command == "http")
    {
        const pv::server::RankingCalendar calendar;
        const std::int32_t week = calendar.WeekKeyAt(std::chrono::system_clock::now());
        const HttpInputRank load{port, players, week,
                                 static_cast<std::int32_t>(Flag(flags, "--score-range", kScoreRange))};
        const std::int64_t idleCount = Flag(flags, "--idle", 0);
        if (idleCount <= 0)
        {
            Report(RunLoad(connections, seconds, load));
            return 0;
        }
        RaiseFileLimit();
        Totals alone = RunLoad(connections, seconds, load);
        const double p99Alone = Percentile(alone.latenciesUs, 0.99);
        auto idle = OpenIdle(port, idleCount);
        const std::string busy = Fields(RunLoad(connections, seconds, load));
        std::printf("{%s,\"idle_connections\":%lld,\"p99_ms_without_idle\":%.3f}\n", busy.c_str(),
                    static_cast<long long>(StillServed(idle)), p99Alone);
        return 0;
    }
    if (command == "redis")
    {
        if (SeedRedis(port, players) != 0)
        {
            std::cerr << "cannot seed redis on port " << port << "\n";
            return 1;
        }
        Report(RunLoad(connections, seconds, RedisInputRank{port, players}));
        return 0;
    }
    std::cerr << "unknown command " << command << "\n";
    return 2;
}

/*
 * Wires the server together and runs it. Opening prepares the storage and the forbidden names,
 * then builds the limiter, rank index, rankings, command handler and HTTP front end, each after
 * the parts it needs. Whether a Redis pool exists decides if the limiter and index use Redis or
 * live in memory. Start opens the port and a thread that passes account changes to the rankings;
 * Stop ends both.
 */
#include "server/app/ServerApp.h"

#include "server/app/Log.h"
#include "server/app/ShippedFiles.h"
#include "server/http/RateLimiter.h"
#include "server/ranking/MemoryRankIndex.h"
#include "server/ranking/RedisRankIndex.h"
#include "server/redis/RedisClock.h"
#include "server/redis/RedisRateLimiter.h"
#include "server/rules/NicknamePolicy.h"

#include <fstream>
#include <sstream>

namespace pv::server
{
void ServerApp::LoadForbiddenNames(ForbiddenNames& table, const std::string& path)
{
    const std::string file = path.empty() ? ShippedFiles::Locate("ForbiddenNames.xml").string() : path;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Copying through rdbuf leaves the flags of in alone, so !in means that the file did not open.
    // A list that cannot be read is logged and start-up goes on.
    if (!in || !table.LoadFromText(text.str()))
    {
        Log::Write("forbidden names: cannot read " + file + "; names are checked without it");
        return;
    }
    Log::Write("forbidden names: " + std::to_string(table.dtnrData().size()) + " words from " + file);
}

void ServerApp::RekeyNicknames(Storage& storage)
{
    // Keys are remade only when the rule's number is above the stored one, so a change to
    // UniqueKey needs a higher kKeyVersion, or stored names keep keys of the old rule.
    if (storage.NameKeyVersion() >= NameSafety::kKeyVersion)
        return;
    const std::size_t keyless = storage.RekeyNames(NameSafety::kKeyVersion, &NicknamePolicy::UniqueKey);
    Log::Write("nickname keys made anew with rule " + std::to_string(NameSafety::kKeyVersion) + "; " +
               std::to_string(keyless) + " names look like an older one and hold no key");
}

namespace
{
void FillSkeletons(Storage& storage)
{
    const NameSafety safety;
    const std::size_t filled =
        storage.FillSkeletons([&](const std::string& nick) { return safety.Skeleton(nick); });
    if (filled > 0)
        Log::Write("nickname skeletons given to " + std::to_string(filled) + " stored names");
}

// Names a board by its place in LiveBoards, which must list three boards per mode in this order:
// place 4 gives 4 % 3 = 1, last_week.
const char* ListName(std::size_t i)
{
    static constexpr const char* kNames[] = {"this_week", "last_week", "all_time"};
    return kNames[i % 3];
}
} // namespace

ServerApp::ServerApp(const ServerConfig& config) : m_config(config)
{
    Log::SetFormat(config.logFormat);
    if (config.redis)
    {
        m_redis = std::make_unique<RedisPool>(*config.redis);
        m_ownClock = std::make_unique<RedisClock>(*m_redis, config.clockSyncPeriod);
    }
    else
        m_ownClock = std::make_unique<SystemClock>();
    m_clock = m_ownClock.get();
    Open();
}

// Uses the caller's clock, which must outlive this object because only its address is kept.
ServerApp::ServerApp(const ServerConfig& config, const Clock& clock) : m_config(config), m_clock(&clock)
{
    Log::SetFormat(config.logFormat);
    if (config.redis)
        m_redis = std::make_unique<RedisPool>(*config.redis);
    Open();
}

void ServerApp::Open()
{
    const ServerConfig& config = m_config;
    m_storage = OpenStorage(config.database, config.databaseConnections, config.sqliteFullSync);
    RekeyNicknames(*m_storage);
    FillSkeletons(*m_storage);
    LoadForbiddenNames(m_forbidden, config.forbiddenNamesPath);
    // Reads m_ranking when called, not when made: the index is built before the rankings, so it
    // must not ask for live boards until m_ranking is set below.
    const auto live = [this] { return m_ranking->LiveBoards(); };
    if (m_redis)
    {
        m_userLimit =
            std::make_unique<RedisRateLimiter>(*m_redis, config.commands.userRate, config.commands.userBurst);
        m_index = std::make_unique<RedisRankIndex>(*m_redis, *m_storage, config.ranking.topN, live);
    }
    else
    {
        m_userLimit = std::make_unique<RateLimiter>(config.commands.userRate, config.commands.userBurst);
        m_index = std::make_unique<MemoryRankIndex>(*m_storage, config.ranking.topN);
    }
    m_ranking = std::make_unique<RankingService>(
        *m_storage, *m_index, *m_clock, RankingCalendar(config.clockZone), config.ranking, &m_metrics);
    m_ranking->Preload();
    m_handler = std::make_unique<CommandHandler>(*m_storage, *m_ranking, m_forbidden, *m_clock,
                                                 config.commands, *m_userLimit, m_metrics);
    m_http = std::make_unique<HttpFrontend>(
        *m_handler, *m_clock, config.http, [this] { return Problem(); }, m_metrics,
        [this] { return MoreMetrics(); });
    m_rankingsSource = std::make_unique<RankingsSource>(*m_ranking, *m_storage, *m_clock);
    RankingsPagesSettings pages = config.pages;
    pages.rows = config.ranking.topN;
    pages.playLink = !config.http.staticDir.empty();
    m_rankingsPages = std::make_unique<RankingsPages>(*m_rankingsSource, *m_clock, pages);
    m_http->SetPages([this](const HttpRequest& request) { return m_rankingsPages->Handle(request); });
}

std::string ServerApp::Problem()
{
    try
    {
        // The value is thrown away; the call only shows whether the storage answers, and an
        // exception becomes the text of the problem. An empty result means that neither storage
        // nor index reports one.
        m_storage->LastAccountEvent();
    }
    catch (const std::exception& e)
    {
        return std::string("storage: ") + e.what();
    }
    const std::string index = m_index->Problem();
    return index.empty() ? std::string() : "rank index: " + index;
}

std::string ServerApp::MoreMetrics()
{
    std::string out = "# HELP pv_ranked_players Players on a board of the rank index.\n"
                      "# TYPE pv_ranked_players gauge\n";
    const std::vector<BoardRef> boards = m_ranking->LiveBoards();
    for (std::size_t i = 0; i < boards.size(); ++i)
        out += "pv_ranked_players{mode=\"" + std::to_string(boards[i].mode) + "\",list=\"" + ListName(i) +
               "\"} " + std::to_string(m_ranking->RankedPlayers(boards[i])) + "\n";
    out += "# HELP pv_rank_index_ready 1 while the rank index answers, 0 while it is rebuilt or away.\n"
           "# TYPE pv_rank_index_ready gauge\npv_rank_index_ready " +
           std::string(m_index->Ready() ? "1" : "0") + "\n";
    return out;
}

ServerApp::~ServerApp()
{
    Stop();
    // The index's builder asks the rankings for the live boards: it goes first.
    m_http.reset();
    m_handler.reset();
    m_index.reset();
}

int ServerApp::Start()
{
    const int port = m_http->Start();
    const std::int64_t seen = m_storage->LastAccountEvent(); // changes after this moment are applied
    m_watcher = std::thread([this, seen] { WatchAccountEvents(seen); });
    Log::Write("listening on " + m_config.http.host + ":" + std::to_string(port) + " week " +
               std::to_string(m_ranking->CurrentWeekKey()) +
               (m_redis
                    ? " rank index redis " + m_config.redis->host + ":" + std::to_string(m_config.redis->port)
                    : std::string(" rank index in memory")));
    return port;
}

void ServerApp::Stop()
{
    if (m_http)
        m_http->Stop();
    {
        // Set under the mutex, so the watcher cannot test the flag, miss the notification and then
        // sleep a whole period.
        std::lock_guard lock(m_watchMutex);
        m_stopping = true;
    }
    m_watchWake.notify_all();
    // The joinable test lets Stop run again from the destructor, or without Start having run.
    if (m_watcher.joinable())
        m_watcher.join();
}

void ServerApp::WatchAccountEvents(std::int64_t seen)
{
    std::unique_lock lock(m_watchMutex);
    // wait_for returns the flag: false after a full period, which runs a round, or true once
    // stopping, which ends the loop at once.
    while (!m_watchWake.wait_for(lock, m_config.accountEventPeriod, [this] { return m_stopping; }))
    {
        // Unlocked during storage and ranking work, so Stop can set the flag meanwhile; its join
        // still waits for the round to end.
        lock.unlock();
        try
        {
            for (const AccountEvent& event : m_storage->AccountEventsAfter(seen))
            {
                m_ranking->OnAccountChanged(event.userSeq);
                // Moved on only after the event was applied: if 5 succeeds and 6 throws, seen
                // stays 5 and the next round asks again from there. This relies on events coming
                // in rising id order.
                seen = event.id;
            }
        }
        catch (const std::exception& e)
        {
            Log::Write(std::string("account events: ") + e.what());
        }
        lock.lock();
    }
}

} // namespace pv::server

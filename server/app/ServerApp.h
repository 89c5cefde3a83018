#pragma once

#include "server/app/Clock.h"
#include "server/app/CommandHandler.h"
#include "server/app/Metrics.h"
#include "server/app/ServerConfig.h"
#include "server/http/HttpFrontend.h"
#include "server/http/RateLimit.h"
#include "server/ranking/RankIndex.h"
#include "server/ranking/RankingService.h"
#include "server/redis/RedisPool.h"
#include "server/rules/ForbiddenNames.h"
#include "server/storage/Storage.h"
#include "server/web/RankingsPages.h"
#include "server/web/RankingsSource.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace pv::server
{

/// The whole running server: storage, forbidden names, the rank index, rankings, commands and HTTP, plus a
/// watcher that applies account changes made elsewhere (an operator's block or unblock, a nickname set on
/// another instance) to the index. On its own it keeps the boards in memory; with a Redis (--redis) it is
/// one stateless instance of a fleet: the boards, the per-account limit and the clock that decides the
/// week live in Redis, everything else in the store.
class ServerApp
{
public:
    /// Opens the store and the index, with the clock of the configuration: the fleet's (Redis) with --redis,
    /// the system's otherwise.
    explicit ServerApp(const ServerConfig& config);
    /// The same with a given clock (tests move it); the clock must outlive the server.
    ServerApp(const ServerConfig& config, const Clock& clock);
    ~ServerApp();

    /// Starts serving; returns the bound port.
    int Start();
    /// Stops serving and the watcher (running requests finish). Safe to call twice.
    void Stop();

    /// The store in use.
    Storage& Store() { return *m_storage; }
    /// The rankings in use.
    RankingService& Ranking() { return *m_ranking; }
    /// The rank index in use.
    RankIndex& Index() { return *m_index; }
    /// The counters of /metrics.
    Metrics& Counters() { return m_metrics; }
    /// The clock in use.
    const Clock& ClockInUse() const { return *m_clock; }
    /// Empty when the store and the rank index answer; otherwise what is wrong (/healthz).
    std::string Problem();

    /// Gives the stored nicknames the keys of the current rule when they were made by an older one, and
    /// skeletons to the names that have none.
    static void RekeyNicknames(Storage& storage);
    /// Loads the forbidden-name table from path (empty = the shipped one, see ShippedFiles); logs and returns
    /// an empty table when it cannot be read.
    static void LoadForbiddenNames(ForbiddenNames& table, const std::string& path);

private:
    void Open();
    void WatchAccountEvents(std::int64_t seen);
    std::string MoreMetrics();

    ServerConfig m_config;
    std::unique_ptr<RedisPool> m_redis;
    std::unique_ptr<Clock> m_ownClock;
    const Clock* m_clock = nullptr;
    std::unique_ptr<Storage> m_storage;
    ForbiddenNames m_forbidden;
    Metrics m_metrics;
    std::unique_ptr<RateLimit> m_userLimit;
    std::unique_ptr<RankIndex> m_index;
    std::unique_ptr<RankingService> m_ranking;
    std::unique_ptr<CommandHandler> m_handler;
    std::unique_ptr<RankingsSource> m_rankingsSource;
    std::unique_ptr<RankingsPages> m_rankingsPages;
    std::unique_ptr<HttpFrontend> m_http;
    std::thread m_watcher;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_stopping = false;
};

} // namespace pv::server

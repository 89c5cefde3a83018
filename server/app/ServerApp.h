#pragma once

#include "server/app/Clock.h"
#include "server/app/CommandHandler.h"
#include "server/app/ServerConfig.h"
#include "server/http/HttpFrontend.h"
#include "server/ranking/RankingService.h"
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

/// The whole running server: storage, forbidden names, rankings, commands and HTTP, plus a watcher that
/// applies operator changes made from another process (block, unblock) to the boards in memory.
class ServerApp
{
public:
    /// Opens the store and loads the boards; the clock must outlive the server.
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

    /// Gives the stored nicknames the keys of the current rule when they were made by an older one.
    static void RekeyNicknames(Storage& storage);
    /// Loads the forbidden-name table from path (empty = the shipped asset); logs and returns an empty table
    /// when it cannot be read.
    static void LoadForbiddenNames(ForbiddenNames& table, const std::string& path);

private:
    void WatchAccountEvents(std::int64_t seen);

    ServerConfig m_config;
    const Clock& m_clock;
    std::unique_ptr<Storage> m_storage;
    ForbiddenNames m_forbidden;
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

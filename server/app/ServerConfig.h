#pragma once

#include "server/app/CommandHandler.h"
#include "server/app/Log.h"
#include "server/http/HttpFrontend.h"
#include "server/ranking/RankingService.h"
#include "server/redis/RedisPool.h"
#include "server/web/RankingsPagesSettings.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pv::server
{

/// Everything the server is started with, filled from the command line.
struct ServerConfig
{
    HttpSettings http;
    CommandSettings commands;
    RankingSettings ranking;
    RankingsPagesSettings pages;                        ///< the public /rankings pages
    std::string database = "sqlite:prismvolley.db";     ///< "sqlite:PATH" or a postgresql:// URI
    int databaseConnections = 8;                        ///< readers (SQLite) or connections (PostgreSQL)
    bool sqliteFullSync = false;                        ///< synchronous=FULL: also survive a power loss
    std::chrono::minutes clockZone{0};                  ///< offset of the server's wall clock from UTC
    std::chrono::milliseconds accountEventPeriod{1000}; ///< how often operator changes are looked for
    std::string forbiddenNamesPath;                     ///< ForbiddenNames.xml; empty = the shipped one
    std::optional<RedisSettings> redis;                 ///< the fleet's Redis: rank index, limits, clock
    std::chrono::milliseconds clockSyncPeriod{250};     ///< how often the fleet clock is read from Redis
    Log::Format logFormat = Log::Format::Text;          ///< how log lines are written
    std::vector<std::string> adminArgs;                 ///< after "admin": the operator command
    bool admin = false;                                 ///< run an operator command instead of serving
    bool help = false;                                  ///< print usage and exit

    /// Parses the arguments (without the program name); throws std::invalid_argument with a message.
    static ServerConfig Parse(const std::vector<std::string>& args);
    /// Usage text.
    static std::string Usage();
};

} // namespace pv::server

#include "server/app/ServerApp.h"

#include "server/app/Log.h"
#include "server/rules/NicknamePolicy.h"

#include <fstream>
#include <sstream>

namespace pv::server
{
void ServerApp::LoadForbiddenNames(ForbiddenNames& table, const std::string& path)
{
    const std::string file = path.empty() ? std::string(PV_ASSETS_DIR) + "/ForbiddenNames.xml" : path;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !table.LoadFromText(text.str()))
    {
        Log::Write("forbidden names: cannot read " + file + "; names are checked without it");
        return;
    }
    Log::Write("forbidden names: " + std::to_string(table.dtnrData().size()) + " words from " + file);
}

void ServerApp::RekeyNicknames(Storage& storage)
{
    if (storage.NameKeyVersion() >= NameSafety::kKeyVersion)
        return;
    const std::size_t keyless = storage.RekeyNames(NameSafety::kKeyVersion, &NicknamePolicy::UniqueKey);
    Log::Write("nickname keys made anew with rule " + std::to_string(NameSafety::kKeyVersion) + "; " +
               std::to_string(keyless) + " names look like an older one and hold no key");
}

ServerApp::ServerApp(const ServerConfig& config, const Clock& clock) : m_config(config), m_clock(clock)
{
    m_storage = OpenStorage(config.database, config.databaseConnections, config.sqliteFullSync);
    RekeyNicknames(*m_storage);
    LoadForbiddenNames(m_forbidden, config.forbiddenNamesPath);
    m_ranking = std::make_unique<RankingService>(*m_storage, m_clock, RankingCalendar(config.clockZone),
                                                 config.ranking);
    m_ranking->Preload();
    m_handler =
        std::make_unique<CommandHandler>(*m_storage, *m_ranking, m_forbidden, m_clock, config.commands);
    m_http = std::make_unique<HttpFrontend>(*m_handler, m_clock, config.http,
                                            [this]() -> std::string
                                            {
                                                try
                                                {
                                                    m_storage->LastAccountEvent();
                                                    return {};
                                                }
                                                catch (const std::exception& e)
                                                {
                                                    return std::string("storage: ") + e.what();
                                                }
                                            });
    m_rankingsSource =
        std::make_unique<RankingsSource>(*m_ranking, *m_storage, m_clock, config.pages.namesMaxAge);
    RankingsPagesSettings pages = config.pages;
    pages.rows = config.ranking.topN;
    pages.playLink = !config.http.staticDir.empty();
    m_rankingsPages = std::make_unique<RankingsPages>(*m_rankingsSource, m_clock, pages);
    m_http->SetPages([this](const HttpRequest& request) { return m_rankingsPages->Handle(request); });
}

ServerApp::~ServerApp()
{
    Stop();
}

int ServerApp::Start()
{
    const int port = m_http->Start();
    const std::int64_t seen = m_storage->LastAccountEvent(); // changes after this moment are applied
    m_watcher = std::thread([this, seen] { WatchAccountEvents(seen); });
    Log::Write("listening on " + m_config.http.host + ":" + std::to_string(port) + " week " +
               std::to_string(m_ranking->CurrentWeekKey()));
    return port;
}

void ServerApp::Stop()
{
    if (m_http)
        m_http->Stop();
    {
        std::lock_guard lock(m_watchMutex);
        m_stopping = true;
    }
    m_watchWake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

void ServerApp::WatchAccountEvents(std::int64_t seen)
{
    std::unique_lock lock(m_watchMutex);
    while (!m_watchWake.wait_for(lock, m_config.accountEventPeriod, [this] { return m_stopping; }))
    {
        lock.unlock();
        try
        {
            for (const AccountEvent& event : m_storage->AccountEventsAfter(seen))
            {
                m_ranking->OnAccountChanged(event.userSeq);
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

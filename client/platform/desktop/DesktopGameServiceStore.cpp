/*
 * Keeps two maps of names to integers in memory and mirrors them in one JSON file. The constructor
 * fills the maps from disk; after that, lookups read memory alone. Unlock and Submit change a map
 * only when they have something new, then rewrite the whole file through Save.
 */
#include "client/platform/desktop/DesktopGameServiceStore.h"

#include "client/platform/desktop/DataFolderFiles.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace
{
std::map<std::string, std::int64_t> ReadIntegerMap(const nlohmann::json& doc, const char* key)
{
    std::map<std::string, std::int64_t> result;
    if (!doc.contains(key) || !doc[key].is_object())
        return result;
    for (const auto& [name, value] : doc[key].items())
        if (value.is_number_integer())
            result[name] = value.get<std::int64_t>();
    return result;
}
} // namespace

DesktopGameServiceStore::DesktopGameServiceStore(std::filesystem::path dataDir)
    : m_file(std::move(dataDir) / "game_service.json")
{
    const auto text = DataFolderFiles::Read(m_file);
    if (!text)
        return;
    // The false argument turns parse exceptions off. Malformed text then gives a discarded value,
    // which fails the object test just as a valid JSON array does.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object())
    {
        pv::Log::Warning(m_file.string() + " is unreadable; kept aside and started empty");
        DataFolderFiles::KeepAside(m_file);
        return;
    }
    m_unlocked = ReadIntegerMap(doc, "achievements");
    m_best = ReadIntegerMap(doc, "leaderboards");
}

bool DesktopGameServiceStore::Unlock(const std::string& achievementId, std::int64_t unixTime)
{
    // emplace leaves an existing entry alone, so the time of the first unlock survives.
    if (!m_unlocked.emplace(achievementId, unixTime).second)
        return false;
    Save();
    return true;
}

bool DesktopGameServiceStore::IsUnlocked(const std::string& achievementId) const
{
    return m_unlocked.contains(achievementId);
}

bool DesktopGameServiceStore::Submit(const std::string& leaderboardId, std::int64_t score)
{
    const auto found = m_best.find(leaderboardId);
    // An equal score is no new best: with 500 stored, 500 changes nothing and 501 is saved.
    if (found != m_best.end() && found->second >= score)
        return false;
    m_best[leaderboardId] = score;
    Save();
    return true;
}

void DesktopGameServiceStore::Save() const
{
    const nlohmann::json doc = {{"achievements", m_unlocked}, {"leaderboards", m_best}};
    // The replace handler keeps dump from throwing on an identifier that is not valid UTF-8.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!DataFolderFiles::WriteAtomically(m_file, text))
        pv::Log::Warning("could not write " + m_file.string());
}

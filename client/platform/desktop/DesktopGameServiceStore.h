#pragma once
// What the desktop game service remembers between runs, in "game_service.json" in the data folder: the
// unlocked achievements (with the time of unlocking) and the best score of each leaderboard.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class DesktopGameServiceStore
{
public:
    /// Keeps its file in dataDir and reads what is there (an unreadable file is kept aside).
    explicit DesktopGameServiceStore(std::filesystem::path dataDir);

    /// Unlocks an achievement at unixTime and stores it. Returns false when it was unlocked already.
    bool Unlock(const std::string& achievementId, std::int64_t unixTime);

    /// Whether that achievement is unlocked.
    bool IsUnlocked(const std::string& achievementId) const;

    /// Achievement identifier -> time of unlocking (seconds since 1970, UTC).
    const std::map<std::string, std::int64_t>& Unlocked() const { return m_unlocked; }

    /// Records a score on a leaderboard, keeping the highest. Returns whether it is a new best.
    bool Submit(const std::string& leaderboardId, std::int64_t score);

    /// Leaderboard identifier -> best score.
    const std::map<std::string, std::int64_t>& BestScores() const { return m_best; }

private:
    void Save() const;

    std::filesystem::path m_file;
    std::map<std::string, std::int64_t> m_unlocked;
    std::map<std::string, std::int64_t> m_best;
};

#pragma once
// The achievement table of the game service: rows read once per run from the text resource
// "K5_achieve_table" (sheet "목록순서": achievements, sheet "랭킹": leaderboards), the lookup of the
// achievement a total has just reached, and the once-per-run walk that reports every threshold the stored
// totals have already passed. Reached as CSingleton<CAchieveControl>::Instance().
//
// Loader decisions: a row whose "no", "character", "type" or "count" is not a decimal number of the field's
// type is skipped with a log line (a broken threshold must not unlock anything); a row whose type has no
// list (achievement kinds 0-3, leaderboard categories 0-5) keeps its number but sits in no list, so lookups
// never return it; a missing resource or text that is not well-formed XML is logged and leaves the table
// empty, and start-up goes on.

#include "client/core/BigInt.h"
#include "client/tables/stAchieve.h"
#include "client/tables/stRanking.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

class CAchieveControl
{
public:
    /// Name of the table resource.
    static constexpr std::string_view kResourceName = "K5_achieve_table";

    std::int32_t requestID = 1;
    /// Earliest game-clock time of the next table walk.
    float m_fRefreshTime = 0.0f;
    /// Achievement rows the table walk has visited in this run.
    std::int32_t m_iRefreshCount = 0;
    /// Achievement rows by number, in load order.
    std::vector<std::pair<std::int32_t, std::shared_ptr<stAchieve>>> m_dicAchieve;
    /// Achievement rows by kind, each list in file order.
    std::map<stAchieve::e_Type, std::vector<std::shared_ptr<stAchieve>>> m_dicSortTypeAchieve;
    /// Leaderboard rows by number, in load order.
    std::vector<std::pair<std::int32_t, std::shared_ptr<stRanking>>> m_dicRanking;
    /// Leaderboard rows by category.
    std::map<stRanking::e_Type, std::vector<std::shared_ptr<stRanking>>> m_dicSortTypeRanking;
    /// The resource has been read.
    bool m_bLoadFromFile = false;

    /// Creates an empty list for each achievement kind 0-3 and each leaderboard category 0-5, when there
    /// are none yet. Harmless to repeat.
    void Init();
    /// The first time only: reads the resource through the engine's text resources and loads it.
    void LoadFromFile();
    /// Parses text as the table and loads it; false (logged, nothing loaded) when it is not well-formed.
    bool LoadFromText(std::string_view text);
    /// Loads the sheets of a parsed table, then empties the document.
    void LoadAchieveTable(pugi::xml_document& Xmldoc);

    /// Whether the player is signed in to the game service.
    bool IsSociallocalUserauthenticated();
    /// When signed in, unlocks the achievement (the progress is not passed on).
    void SocialReportProgress(const std::string& achievementID, double progress);
    /// When signed in, submits the score to the leaderboard board.
    void ReportScore(std::int64_t score, const std::string& board);

    /// The row with that number, or a new empty row when there is none.
    std::shared_ptr<stAchieve> GetAchieve(std::int32_t iIndex) const;
    /// Identifier of the first row of that kind, in file order, whose number is not 0, whose character is 255
    /// or btCharacter and whose threshold equals biCount; "" when none.
    std::string GetAchieveID(stAchieve::e_Type eType, std::uint8_t btCharacter, const BigInt& biCount) const;
    /// The same over the leaderboard rows and their count.
    std::string GetRankingID(stRanking::e_Type eType, std::uint8_t btCharacter, const BigInt& biCount) const;

    /// The once-per-run walk, throttled to once a second of game clock: reports every row whose threshold
    /// CDefine's total of its kind has reached. Called at every physics step.
    void RefreshAchieve();
    /// Removes every row from m_dicAchieve (the lists and the leaderboard rows stay).
    void ClearAchieveInfo() { m_dicAchieve.clear(); }

private:
    void LoadAchieveSheet(const pugi::xml_node& sheet);
    void LoadRankingSheet(const pugi::xml_node& sheet);
};

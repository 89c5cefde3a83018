#pragma once
// The reply of "inputrank", read once into plain values: the mode it answers, the three lists in the order
// received (best first), and the player's own line. Every reader (lobby, ranking popup, score keeper) takes
// what it shows from here and applies the week rule (CRankingWeek) to `user.strWeekly`.
//
// A record that does not read (a row number or a rank that is not a decimal integer) ends the walk there:
// what was read before it stays, `bComplete` is false and `strError` says why; a "USERRANKDATA" record after
// it is not read, so the week rule does not run for such a reply.
//
// The server sends 50 rows a list; a list keeps at most kMaxRowsPerList, and names and country codes at
// most NameBound::kMaxUnits characters, so no reply, however long its lists or its names, costs a screen
// more than that. What is left out or cut is told in one log line per reply.

#include "client/online/ReplyReader.h"
#include "client/online/stRankData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRankingReply
{
public:
    /// Rows a list keeps; later rows of that list are skipped.
    static constexpr std::size_t kMaxRowsPerList = 100;

    /// The player's own ranks and points ("USERRANKDATA"); points 0 mean not ranked in that list.
    struct UserRankData
    {
        std::int32_t ThisWeekRank = 0;
        std::int32_t ThisWeekPoint = 0;
        std::int32_t LastWeekRank = 0;
        std::int32_t LastWeekPoint = 0;
        std::int32_t FullBestRank = 0;
        std::int32_t FullBestPoint = 0;
        std::string strWeekly; ///< the current week key as the server wrote it
    };

    /// Reads a reply text; never throws.
    static CRankingReply Parse(std::string_view text);

    /// The "iModeType" of the last "MODETYPE" record read, when it was a decimal integer.
    std::optional<std::int32_t> iModeType;
    std::vector<stRankData> thisWeekRankList; ///< "THISWEEK" rows, iRanknum 0
    std::vector<stRankData> lastWeekRankList; ///< "LASTWEEK" rows
    std::vector<stRankData> allTimeRankList;  ///< "FULLTIME" rows
    /// The last "USERRANKDATA" record read.
    std::optional<UserRankData> user;
    /// True when every record was read.
    bool bComplete = false;
    /// Why the walk ended early (empty when complete).
    std::string strError;

    /// True when the reply holds no record at all (also when it is not JSON).
    bool IsEmpty() const { return m_iRecords == 0; }

    /// Rows skipped past kMaxRowsPerList, over the three lists.
    std::size_t DroppedRows() const { return m_iDroppedRows; }
    /// Names and country codes that were cut.
    std::size_t CutNames() const { return m_iCutNames; }

private:
    /// Appends a row to a list that has room; counts it as skipped otherwise.
    void AddRow(std::vector<stRankData>& list, const ReplyReader::Record& record);
    /// One log line for what the reply lost to the bounds, if anything.
    void LogBounds() const;

    std::size_t m_iRecords = 0;
    std::size_t m_iDroppedRows = 0;
    std::size_t m_iCutNames = 0;
};

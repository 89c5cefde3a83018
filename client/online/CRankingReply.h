#pragma once
// The reply of "inputrank", read once into plain values: the mode it answers, the three lists in the order
// received (best first), and the player's own line. Every reader (lobby, ranking popup, score keeper) takes
// what it shows from here and applies the week rule (CRankingWeek) to `user.strWeekly`.
//
// A record that does not read (a row number or a rank that is not a decimal integer) ends the walk there:
// what was read before it stays, `bComplete` is false and `strError` says why; a "USERRANKDATA" record after
// it is not read, so the week rule does not run for such a reply.

#include "client/online/stRankData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRankingReply
{
public:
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

private:
    std::size_t m_iRecords = 0;
};

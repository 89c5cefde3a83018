#pragma once

#include <cstdint>
#include <string>

/// One row of a ranking list, a plain value copied on assignment.
struct stRankData
{
    std::int32_t iRanknum =
        0;                   ///< rank shown for the row; set by the screen from the row's position (first 1)
    std::string sNick;       ///< nickname; empty when the player never chose one
    std::int32_t iScore = 0; ///< the row's points
    std::string sCountry;    ///< country code, picks the flag picture
    std::int64_t lUserSeq = 0; ///< the player's user sequence number
};

#pragma once
// The best result of one stage as the settings store keeps it: whether it was ever cleared and the best
// score reached in it, cleared or not.

#include <cstdint>

struct stStageRecord
{
    bool bCleared = false;       ///< the stage has been cleared at least once
    std::int32_t iBestScore = 0; ///< the best score of any try
    bool operator==(const stStageRecord&) const = default;
};

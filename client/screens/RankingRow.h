#pragma once

#include "client/online/stRankData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pv
{
class UIImage;
class UILabel;
} // namespace pv

/// One row of the ranking popup's list: rank (a medal for places 1 to 3), flag, name and points.
class RankingRow : public pv::Component
{
public:
    pv::Ref<pv::UILabel> myName, myScore, myNation, myRankNum;
    pv::Ref<pv::UIImage> myNationImage;
    pv::Ref<pv::UIImage> myRankObj; ///< the medal
    std::string myRankImage01 = "medal_1", myRankImage02 = "medal_2", myRankImage03 = "medal_3";

    /// Fills the row from a ranking row whose iRanknum the popup has set.
    void Init(const stRankData& data);
};

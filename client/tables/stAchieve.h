#pragma once

#include "client/core/GuardedField.h"

#include <cstdint>
#include <string>

/// One achievement row of the achievement table. The number, character and threshold are guarded fields.
class stAchieve
{
public:
    /// Which all-game total the threshold applies to.
    enum class e_Type : std::uint8_t
    {
        none = 0,
        laser = 1,   ///< lasers bounced off the bar (CDefine::TOTALBOUNCE)
        enemies = 2, ///< enemies destroyed (CDefine::TOTALKILL)
        bricks = 3,  ///< bricks broken (CDefine::TOTALBRICKS)
        max = 4,     ///< the count of kinds; no row uses it
    };

    /// Row number, the key of the table.
    std::int32_t iIndex() const { return m_iIndex.Get(); }
    void iIndex(std::int32_t value) { m_iIndex.Set(value); }

    /// Character the row applies to; 255 means any character.
    std::uint8_t btCharacter() const { return m_btCharacter.Get(); }
    void btCharacter(std::uint8_t value) { m_btCharacter.Set(value); }

    /// Threshold of the total.
    std::int64_t lCount() const { return m_lCount.Get(); }
    void lCount(std::int64_t value) { m_lCount.Set(value); }

    std::string strID;     ///< game-service achievement identifier, reported when unlocked
    std::string strID_pay; ///< second identifier; loaded, not used by the game
    e_Type eType = e_Type::none;

private:
    GuardedField<std::int32_t> m_iIndex;
    GuardedField<std::uint8_t> m_btCharacter;
    GuardedField<std::int64_t> m_lCount;
};

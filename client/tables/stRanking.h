#pragma once

#include "client/core/GuardedField.h"

#include <cstdint>
#include <string>

/// One leaderboard row of the achievement table. The number, character and count are guarded fields.
class stRanking
{
public:
    /// Leaderboard category: five categories between none and the count.
    enum class e_Type : std::uint8_t
    {
        none = 0,
        category1 = 1,
        category2 = 2,
        category3 = 3,
        category4 = 4,
        category5 = 5,
        max = 6, ///< the count of categories
    };

    /// Row number, the key of the leaderboard rows.
    std::int32_t iIndex() const { return m_iIndex.Get(); }
    void iIndex(std::int32_t value) { m_iIndex.Set(value); }

    /// Character the row applies to; 255 means any character.
    std::uint8_t btCharacter() const { return m_btCharacter.Get(); }
    void btCharacter(std::uint8_t value) { m_btCharacter.Set(value); }

    /// Count of the row.
    std::int32_t iCount() const { return m_iCount.Get(); }
    void iCount(std::int32_t value) { m_iCount.Set(value); }

    std::string strID;     ///< game-service leaderboard identifier
    std::string strID_pay; ///< second identifier; loaded, not used by the game
    e_Type eType = e_Type::none;

private:
    GuardedField<std::int32_t> m_iIndex;
    GuardedField<std::uint8_t> m_btCharacter;
    GuardedField<std::int32_t> m_iCount;
};

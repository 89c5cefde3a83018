/*
 * Turns table rows into a checked list of block kinds and draws among them by weight. FromRows
 * passes each row to AddRow, which either appends a kind or logs why the line is dropped, so one
 * bad line does not cost the others. Draw is static and works on a caller's weights; the index it
 * returns counts within one role, not within Kinds().
 */
#include "client/game/BlockKindTable.h"

#include "client/game/ShippedTable.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace
{
/// Largest weight a line may give (so a role's total stays far inside a draw's range).
constexpr std::int32_t kMaxWeight = 1'000'000;

/// A cell that is text ("" for an empty cell), or nothing (absent, or a number).
std::optional<std::string> TextOf(const CSVRow& row, std::string_view column)
{
    const auto cell = row.find(column);
    if (cell == row.end())
        return std::nullopt;
    // A cell read as a number counts as missing here, so a Name made of digits alone gets its line
    // skipped.
    if (const auto* text = std::get_if<std::string>(&cell->second))
        return *text;
    return std::nullopt;
}

std::optional<EBlockRole> RoleOf(const CSVRow& row)
{
    const std::string text = TextOf(row, "Role").value_or("");
    if (text == "Brick")
        return EBlockRole::Brick;
    if (text == "Enemy")
        return EBlockRole::Enemy;
    return std::nullopt;
}

std::optional<EBlockDamage> DamageOf(const CSVRow& row)
{
    const std::string text = TextOf(row, "Damage").value_or("");
    if (text == "Level")
        return EBlockDamage::Level;
    if (text == "Single")
        return EBlockDamage::Single;
    if (text == "Touch")
        return EBlockDamage::Touch;
    return std::nullopt;
}

/// Bricks lose hits off their number; enemies die at the first touch.
bool DamageFits(EBlockRole role, EBlockDamage damage)
{
    // Both sides must agree: Enemy with Touch is true == true, Brick with Level false == false,
    // while Brick with Touch fails.
    return (role == EBlockRole::Enemy) == (damage == EBlockDamage::Touch);
}

void Skip(std::size_t line, const std::string& why)
{
    pv::Log::Error("BlockKindTable: line " + std::to_string(line) + " skipped: " + why);
}

std::int32_t WeightAt(const std::vector<std::int32_t>& weights, std::size_t index)
{
    // The floor of 1 leaves no kind without a chance and keeps the total of a non-empty range
    // above 0.
    return index < weights.size() ? std::max<std::int32_t>(1, weights[index]) : 1;
}

/// The total weight of the kinds first .. count - 1 (at most the largest int).
int TotalWeight(const std::vector<std::int32_t>& weights, std::size_t first, std::size_t count)
{
    // Summed in 64 bits, so large weights from a caller cannot overflow before the cap is applied.
    std::int64_t total = 0;
    for (std::size_t i = first; i < count; ++i)
        total += WeightAt(weights, i);
    return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

/// The kind among first .. count - 1 whose share of their total weight holds `draw`.
std::size_t KindAt(const std::vector<std::int32_t>& weights, std::size_t first, std::size_t count, int draw)
{
    // Walks the shares in order. With weights 5, 3, 2 and draw 6: 6 - 5 = 1, then 1 - 3 = -2, so
    // index 1. A draw at or past the total falls to the last kind. count must be at least 1, or
    // count - 1 wraps around.
    for (std::size_t i = first; i < count; ++i)
    {
        draw -= WeightAt(weights, i);
        if (draw < 0)
            return i;
    }
    return count - 1;
}
} // namespace

const BlockKindTable& BlockKindTable::Shipped()
{
    return ShippedTable<BlockKindTable>(kResourceName);
}

BlockKindTable BlockKindTable::FromRows(const std::vector<CSVRow>& rows)
{
    BlockKindTable table;
    // Data lines start on line 2 of the file (line 1 names the columns).
    for (std::size_t i = 0; i < rows.size(); ++i)
        table.AddRow(rows[i], i + 2);
    for (const auto& [role, what] :
         {std::pair{EBlockRole::Brick, "brick"}, std::pair{EBlockRole::Enemy, "enemy"}})
    {
        // A missing role is only logged; the table is still returned, so OfRole may give an empty
        // list.
        if (table.OfRole(role).empty())
            pv::Log::Error(std::string("BlockKindTable: the table holds no ") + what +
                           " kind; rows place none");
    }
    return table;
}

void BlockKindTable::AddRow(const CSVRow& row, std::size_t line)
{
    const std::optional<EBlockRole> role = RoleOf(row);
    const std::string name = TextOf(row, "Name").value_or("");
    const std::string art = TextOf(row, "Art").value_or("");
    const std::optional<std::int32_t> weight = CSVGetInt(row, "Weight");
    const std::optional<EBlockDamage> damage = DamageOf(row);
    if (!role)
        return Skip(line, "Role must be Brick or Enemy");
    if (name.empty() || art.empty())
        return Skip(line, "a kind needs a Name and an Art");
    if (!weight || *weight < 1 || *weight > kMaxWeight)
        return Skip(line, "Weight must be a whole number from 1 to " + std::to_string(kMaxWeight));
    // Relies on the role check above, since both the test and the message dereference role.
    if (!damage || !DamageFits(*role, *damage))
        return Skip(line, *role == EBlockRole::Brick ? "a brick's Damage is Level or Single"
                                                     : "an enemy's Damage is Touch");
    const auto same = [&name](const stBlockKind& kind) { return kind.strName == name; };
    // Names are unique across both roles, and the earlier line wins.
    if (std::any_of(m_kinds.begin(), m_kinds.end(), same))
        return Skip(line, "a kind named " + name + " comes before it");
    m_kinds.push_back({*role, name, art, TextOf(row, "Look").value_or(""), *weight, *damage});
}

std::vector<stBlockKind> BlockKindTable::OfRole(EBlockRole role) const
{
    std::vector<stBlockKind> kinds;
    std::copy_if(m_kinds.begin(), m_kinds.end(), std::back_inserter(kinds),
                 [role](const stBlockKind& kind) { return kind.eRole == role; });
    return kinds;
}

std::size_t BlockKindTable::Draw(EBlockRole role, const std::vector<std::int32_t>& weights, std::size_t count,
                                 pv::Random& random)
{
    if (count == 0)
        return 0;
    if (role == EBlockRole::Enemy)
        return KindAt(weights, 0, count, random.Range(0, TotalWeight(weights, 0, count)));
    // With weights 6, 3, 1 the first brick wins 6 draws in 10. Otherwise the second draw splits
    // the rest 3 to 1, giving 4/10 x 3/4 = 3/10, the same share as a single draw would. The draw
    // comes before the count test, so a lone brick kind still uses one random number.
    if (random.Range(0, TotalWeight(weights, 0, count)) < WeightAt(weights, 0) || count < 2)
        return 0;
    return KindAt(weights, 1, count, random.Range(0, TotalWeight(weights, 1, count)));
}

#pragma once
// The kinds of block the rows are made of, the text resource "blocks" (assets/blocks.csv): one line per
// kind, with the columns "Role" ("Brick" or "Enemy"), "Name" (the template's name), "Art" (its body's art,
// assets/art/<Art>.svg), "Look" (a brick's second art over the body; may be empty), "Weight" (a whole number
// from 1: the kind's chance among its role is its weight over the role's total) and "Damage" (how it takes
// hits: "Level" or "Single" for a brick, "Touch" for an enemy; see EBlockDamage). The first brick kind is the
// common brick. A line that breaks these rules is logged and skipped; a table left without a brick or an
// enemy kind says so in the log.
//
// A new kind is one line here and its art: the play scene builds a template for every line and the round
// controller draws among them by weight.

#include "client/game/stBlockKind.h"
#include "client/tables/CSVReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pv
{
class Random;
}

class BlockKindTable
{
public:
    /// The table resource.
    static constexpr std::string_view kResourceName = "blocks";

    /// The table of the running engine's assets, read once per assets folder.
    static const BlockKindTable& Shipped();
    /// The kinds of table rows (see the file comment).
    static BlockKindTable FromRows(const std::vector<CSVRow>& rows);

    /// Every kind, in table order.
    const std::vector<stBlockKind>& Kinds() const { return m_kinds; }
    /// The kinds of one role, in table order.
    std::vector<stBlockKind> OfRole(EBlockRole role) const;

    /// Which of `count` kinds of a role comes next, drawn by their weights (a kind past the end of
    /// `weights`, or with a weight below 1, weighs 1): each comes with the chance weight / total weight.
    /// Bricks take two draws as the rows always have: the common brick (the first) against all, then, when it
    /// lost, one of the rest by their weights; enemies one draw. 0 when count is 0.
    static std::size_t Draw(EBlockRole role, const std::vector<std::int32_t>& weights, std::size_t count,
                            pv::Random& random);

private:
    void AddRow(const CSVRow& row, std::size_t line);

    std::vector<stBlockKind> m_kinds;
};

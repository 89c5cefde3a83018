/*
 * Writes the symmetric layer table, one 32-bit row per layer, setting each pair in both rows.
 */
#include "engine/physics/LayerMatrix.h"

namespace pv
{

LayerMatrix::LayerMatrix()
{
    SetAll(true);
}

void LayerMatrix::SetInteracts(int a, int b, bool interacts)
{
    if (!InRange(a) || !InRange(b))
    {
        return;
    }
    const std::uint32_t bitA = 1u << a;
    const std::uint32_t bitB = 1u << b;
    auto& rowA = m_rows[static_cast<std::size_t>(a)];
    auto& rowB = m_rows[static_cast<std::size_t>(b)];
    // Layers 1 and 3: row 1 takes bit 8, row 3 takes bit 2.
    rowA = interacts ? (rowA | bitB) : (rowA & ~bitB);
    rowB = interacts ? (rowB | bitA) : (rowB & ~bitA);
}

void LayerMatrix::SetAll(bool interacts)
{
    m_rows.fill(interacts ? 0xFFFFFFFFu : 0u);
}

} // namespace pv

#pragma once

#include <array>
#include <cstdint>

namespace pv
{

/// Which of the 32 object layers meet in physics: a symmetric 32 x 32 table of bits. Every pair interacts
/// until the scene switches it off. Solid contacts and triggers both obey it.
class LayerMatrix
{
public:
    /// Number of layers, 0 to 31.
    static constexpr int kLayerCount = 32;

    LayerMatrix();

    /// Sets whether layers `a` and `b` (0..31) interact; symmetric. Out-of-range layers are ignored.
    void SetInteracts(int a, int b, bool interacts);
    /// Sets every pair at once.
    void SetAll(bool interacts);
    /// Whether layers `a` and `b` interact; false for out-of-range layers.
    bool Interacts(int a, int b) const
    {
        if (!InRange(a) || !InRange(b))
        {
            return false;
        }
        return (m_rows[static_cast<std::size_t>(a)] >> b) & 1u;
    }
    /// Bit mask of the layers that interact with `layer`.
    std::uint32_t Row(int layer) const
    {
        return InRange(layer) ? m_rows[static_cast<std::size_t>(layer)] : 0u;
    }

    bool operator==(const LayerMatrix&) const = default;

private:
    static bool InRange(int layer) { return layer >= 0 && layer < kLayerCount; }

    std::array<std::uint32_t, kLayerCount> m_rows{};
};

} // namespace pv

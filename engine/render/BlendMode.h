#pragma once

#include <cstdint>

namespace pv
{

/// How drawn pixels combine with what is already drawn.
enum class BlendMode : std::uint8_t
{
    Alpha,    ///< normal transparency
    Additive, ///< adds light (the neon look)
};

} // namespace pv

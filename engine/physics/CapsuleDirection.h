#pragma once

#include <cstdint>

namespace pv
{

/// Orientation of a capsule's long axis in the collider's own frame.
enum class CapsuleDirection : std::uint8_t
{
    Vertical,   ///< long axis along y; the caps are at the top and bottom
    Horizontal, ///< long axis along x; the caps are at the left and right
};

} // namespace pv

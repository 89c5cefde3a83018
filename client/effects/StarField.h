#pragma once
// A generated star field for scrolling backgrounds: dim and bright points on transparent black, with a few
// soft crosses, in a texture that tiles vertically and horizontally without a seam (stars near an edge
// wrap round). Deterministic for a seed.

#include <cstdint>
#include <string>

namespace pv
{
class RenderSystem;
struct Sprite;
} // namespace pv

class StarField
{
public:
    /// What to paint.
    struct Recipe
    {
        int width = 225;         ///< texture pixels
        int height = 400;        ///< texture pixels
        int stars = 140;         ///< points
        float brightness = 0.8f; ///< opacity of the brightest star, 0..1
        float largeShare = 0.1f; ///< part of the stars drawn as soft crosses
        std::uint64_t seed = 1;
    };

    /// The sprite called `name`, painted once per render system; later calls return the painted one.
    static const pv::Sprite* Get(pv::RenderSystem& render, const std::string& name, const Recipe& recipe);
};

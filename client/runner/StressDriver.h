#pragma once
// Keeps the stress scene at the play scene's busiest: it fills the field with seven rows of seven numbered
// bricks (one row a frame, as the round controller places them), keeps kLasers lasers of the pool in
// flight, zig-zagging down through the rows from the top of the field, and sets off explosion bursts
// whenever fewer than kParticles - one burst of sparks are alive, each burst pushing the warping grid. Every
// piece is the game's own: the brick
// template, the laser pool and its lasers, ExplosionEffect and its particle system.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <vector>

namespace WarpGrid
{
class WarpingGrid;
}

class StressDriver : public pv::Component
{
public:
    /// Lasers kept in flight.
    static constexpr int kLasers = 200;
    /// Bricks on the field: seven rows of seven.
    static constexpr int kRows = 7;
    static constexpr int kBlocks = kRows * 7;
    /// Sparks kept alive, give or take one burst.
    static constexpr int kParticles = 1000;

    /// Rows of bricks to place (at most kRows) and lasers to keep in flight; the frame walk of the benchmark
    /// raises them from a first row and a few lasers.
    int rows = kRows;
    int lasers = kLasers;
    /// Brick templates (the common brick first) and their weights, as the round controller has them.
    std::vector<pv::Template> bricks;
    std::vector<std::int32_t> brickWeights;
    /// The backdrop grid: built at the start, pushed by every burst.
    pv::Ref<WarpGrid::WarpingGrid> grid;

    /// Rows placed so far.
    int RowsPlaced() const { return m_rows; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void PlaceRow();
    void KeepLasersFlying();
    void KeepSparksAlive();
    void Launch(float lowestY);

    int m_rows = 0;
    bool m_filled = false;
};

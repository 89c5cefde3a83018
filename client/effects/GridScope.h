#pragma once
// Shows the run's warping grid while its scene lives. The grid object survives scene loads (GridStatus keeps
// the first copy), so a scene that wants the grid carries a GridScope: at its first frame, once every start
// hook has run and later copies of the grid have removed themselves, it builds the surviving grid
// (CreateGrid) and points the scene's release push at it; when its scene ends it disables the grid again.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace WarpGrid
{
class Demo_Grid;
class WarpingGrid;
} // namespace WarpGrid

class GridScope : public pv::Component
{
public:
    /// The scene's release push, pointed at the grid when it is built (none: no push).
    pv::Ref<WarpGrid::Demo_Grid> demo;

    /// The grid shown (none before the first frame or when the run has no grid).
    WarpGrid::WarpingGrid* GetGrid() const { return m_grid.Get(); }

    void OnUpdate() override;
    void OnDestroy() override;

private:
    pv::Ref<WarpGrid::WarpingGrid> m_grid;
    bool m_shown = false;
};

/*
 * Does its set-up in the first update and keeps the grid it built, so the end of the scene
 * disables that grid only.
 */
#include "client/effects/GridScope.h"

#include "client/effects/Demo_Grid.h"
#include "client/effects/WarpingGrid.h"
#include "engine/core/Engine.h"

void GridScope::OnUpdate()
{
    if (m_shown)
        return;
    // Set before the search, so a run without a grid is not searched again every frame.
    m_shown = true;
    WarpGrid::WarpingGrid* grid = GetEngine().FindObjectOfType<WarpGrid::WarpingGrid>();
    if (grid == nullptr)
        return;
    grid->CreateGrid();
    m_grid = grid;
    if (WarpGrid::Demo_Grid* push = demo.Get())
        push->grid = grid;
}

void GridScope::OnDestroy()
{
    if (WarpGrid::WarpingGrid* grid = m_grid.Get())
        grid->DisableGrid();
}

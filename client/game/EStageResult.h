#pragma once
// Where a stage game stands (StagePlayManager::EStageResult).

enum class EStageResult
{
    Playing,
    Cleared, ///< the last row spawned and every block is gone
    Failed,  ///< the game ended at the line
    Missing  ///< the table holds no such stage
};

#pragma once
// What brought the current game to its (latest) end (GameOverChecker::EEndReason).

enum class EEndReason
{
    None,        ///< the game has not ended
    Line,        ///< a brick or an enemy reached the line
    Time,        ///< the Time Attack countdown ran out
    StageCleared ///< a stage's last block was cleared (set by the stage mode)
};

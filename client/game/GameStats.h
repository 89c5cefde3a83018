#pragma once
// Counters of one game for the run report and the balance figures; the gameplay bumps them, nothing in the
// game reads them. Reset when a play scene starts.

#include <cstdint>

struct GameStats
{
    static inline std::int64_t rowsSpawned = 0;
    static inline std::int64_t lasersFired = 0;
    static inline std::int64_t laserBarContacts = 0;
    static inline std::int64_t itemsCaught = 0;
    static inline std::int64_t lasersSplit = 0;
    static inline std::int64_t itemsDropped = 0;
    static inline std::int64_t moduleShots = 0;
    static inline std::int64_t turretBeams = 0;
    static inline std::int64_t laserItems = 0;
    static inline std::int64_t bricksBroken = 0;
    static inline std::int64_t enemiesDestroyed = 0;

    /// Zeroes every counter.
    static void Reset()
    {
        rowsSpawned = 0;
        lasersFired = 0;
        laserBarContacts = 0;
        itemsCaught = 0;
        lasersSplit = 0;
        itemsDropped = 0;
        moduleShots = 0;
        turretBeams = 0;
        laserItems = 0;
        bricksBroken = 0;
        enemiesDestroyed = 0;
    }
};

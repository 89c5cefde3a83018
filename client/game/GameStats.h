#pragma once
// Counters of one game for the run report and the balance figures; the gameplay bumps them, nothing in the
// game reads them. They are the names of RoundState::current.counters. Reset when a play scene is built.

#include "client/game/RoundState.h"

#include <cstdint>

struct GameStats
{
    static inline std::int64_t& rowsSpawned = RoundState::current.counters.rowsSpawned;
    static inline std::int64_t& lasersFired = RoundState::current.counters.lasersFired;
    static inline std::int64_t& laserBarContacts = RoundState::current.counters.laserBarContacts;
    static inline std::int64_t& itemsCaught = RoundState::current.counters.itemsCaught;
    static inline std::int64_t& lasersSplit = RoundState::current.counters.lasersSplit;
    static inline std::int64_t& itemsDropped = RoundState::current.counters.itemsDropped;
    static inline std::int64_t& moduleShots = RoundState::current.counters.moduleShots;
    static inline std::int64_t& turretBeams = RoundState::current.counters.turretBeams;
    static inline std::int64_t& laserItems = RoundState::current.counters.laserItems;
    static inline std::int64_t& bricksBroken = RoundState::current.counters.bricksBroken;
    static inline std::int64_t& enemiesDestroyed = RoundState::current.counters.enemiesDestroyed;

    /// Zeroes every counter.
    static void Reset() { RoundState::current.counters = {}; }
};

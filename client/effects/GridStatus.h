#pragma once

#include "client/effects/SoleCopy.h"

/// Keeps the first object that carries it (the grid's) alive across scene changes and removes every later
/// copy, so one grid object lasts for the whole run. Two copies arriving in one scene load both go.
class GridStatus : public SoleCopy<GridStatus>
{
};

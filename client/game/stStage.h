#pragma once
// One stage of the stage mode: its number, its row interval and its finite list of rows in the layout of
// the pattern tables ("No", "Enemies", "Bricks").

#include "client/tables/CSVReader.h"

#include <cstdint>
#include <vector>

struct stStage
{
    std::int32_t iNumber = 0;      ///< rising in table order
    float fInterval = 0.0f;        ///< seconds between rows, and between a block's steps
    std::vector<CSVRow> lstRows{}; ///< spawned in order, one per interval
};

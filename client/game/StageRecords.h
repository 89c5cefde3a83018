#pragma once
// The best result of each stage, kept in the settings store under the stage's registry key ("Stage 12 : ")
// as the text "cleared,best score" ("1,4200"). A stored text of another shape is logged and read as no
// result; it is replaced by the next result of that stage.

#include "client/core/BigInt.h"
#include "client/game/stStageRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SettingKey;

class StageRecords
{
public:
    /// The registry key of a stage's record ("Stage 12 : "), or nullptr for a stage number below 1.
    static const SettingKey* KeyOf(std::int32_t stage);
    /// The stored record of a stage; none when it was never played (or its text is unreadable).
    static std::optional<stStageRecord> Read(std::int32_t stage);
    /// Adds one try to a stage's record (cleared stays cleared; the best score is the higher one), stores
    /// it and returns it. A stage number below 1 is logged and stores nothing.
    static stStageRecord Add(std::int32_t stage, bool cleared, const BigInt& score);

    /// "1,4200".
    static std::string ToText(const stStageRecord& record);
    /// The record of a stored text; none unless it is "0" or "1", a comma and a decimal number from 0.
    static std::optional<stStageRecord> FromText(std::string_view text);
};

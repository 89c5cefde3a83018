/*
 * Folds the outcome of each try into one stored line of text per stage and reads that line back.
 * Adding a try is a read, a merge and a write through the settings store; nothing is cached here,
 * so each call starts from what the store holds. ToText and FromText must stay a matching pair, or
 * records already stored would read as none.
 */
#include "client/game/StageRecords.h"

#include "client/core/CDefine.h"
#include "client/game/ScoreManager.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>

const SettingKey* StageRecords::KeyOf(std::int32_t stage)
{
    return CDefine::StageRecordKey(stage);
}

std::string StageRecords::ToText(const stStageRecord& record)
{
    return std::string(record.bCleared ? "1," : "0,") + std::to_string(record.iBestScore);
}

std::optional<stStageRecord> StageRecords::FromText(std::string_view text)
{
    // The shortest text that fits is "0,0". The length is tested first because the indexing here
    // and digits.front() below rely on it.
    if (text.size() < 3 || (text[0] != '0' && text[0] != '1') || text[1] != ',')
        return std::nullopt;
    const std::string_view digits = text.substr(2);
    // from_chars would take a leading minus, so this test is what refuses "1,-5".
    if (digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    std::int32_t best = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), best);
    // "1,42x" stops before the x and a number too large for 32 bits sets the error; both are
    // refused whole.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return stStageRecord{text[0] == '1', best};
}

std::optional<stStageRecord> StageRecords::Read(std::int32_t stage)
{
    const SettingKey* key = KeyOf(stage);
    if (key == nullptr)
        return std::nullopt;
    const std::string text = CDefine::GetSettingText(*key);
    if (text.empty())
        return std::nullopt;
    const std::optional<stStageRecord> record = FromText(text);
    if (!record)
        pv::Log::Error("StageRecords: \"" + std::string(key->key) + "\" holds \"" + text +
                       "\", not a stage record; read as none");
    return record;
}

stStageRecord StageRecords::Add(std::int32_t stage, bool cleared, const BigInt& score)
{
    const stStageRecord before = Read(stage).value_or(stStageRecord{});
    const std::int32_t stored = ScoreManager::ToStoredInt(score < 0 ? BigInt(0) : score, "the stage score");
    // With "1,4200" stored, a failed try scoring 5000 gives "1,5000".
    const stStageRecord after{before.bCleared || cleared, std::max(before.iBestScore, stored)};
    const SettingKey* key = KeyOf(stage);
    if (key == nullptr)
    {
        pv::Log::Error("StageRecords: stage " + std::to_string(stage) +
                       " is no stage number; result not kept");
        return after;
    }
    CDefine::SetSettingText(*key, ToText(after));
    return after;
}

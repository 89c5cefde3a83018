#pragma once
// A table read from a text resource of the running engine's assets folder, once per folder: a run reads its
// table once, and a run over another folder (a test's copy of the assets with a line added) reads that
// folder's. Tables once read stay for the whole run, so references into them never dangle. Table is a
// class with a static FromRows(const std::vector<CSVRow>&).

#include "client/tables/CSVReader.h"
#include "engine/core/Engine.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

template <typename Table>
const Table& ShippedTable(std::string_view resource)
{
    static std::map<std::filesystem::path, Table> tables;
    pv::Engine* engine = pv::Engine::Current();
    const std::filesystem::path folder = engine != nullptr ? engine->GetTexts().GetAssetsDir() : "";
    auto found = tables.find(folder);
    if (found == tables.end())
        found = tables.emplace(folder, Table::FromRows(CSVReader::Read(std::string(resource)))).first;
    return found->second;
}

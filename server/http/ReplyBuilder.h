#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pv::server
{

/// Builds a reply text: a top-level array whose members are arrays of records. JSON is written in pure
/// ASCII (other characters as \u escapes) and every field value as a JSON string.
class ReplyBuilder
{
public:
    /// Starts a new member (array of records).
    ReplyBuilder& BeginMember();
    /// Appends a record to the current member (starting one when none is open).
    ReplyBuilder& Add(const nlohmann::ordered_json& record);
    /// The JSON text of everything added so far.
    std::string Text() const;
    /// Number of records added.
    int Records() const { return m_records; }

    /// ASCII-only JSON text of one record.
    static std::string Dump(const nlohmann::ordered_json& record);

private:
    std::string m_text;
    bool m_memberOpen = false;
    bool m_memberEmpty = true;
    int m_members = 0;
    int m_records = 0;
};

} // namespace pv::server

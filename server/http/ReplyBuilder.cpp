/*
 * Grows the JSON text by appending and leaves the outer brackets and the last member's closing
 * bracket to Text(), which adds them to a copy, so records can still be added afterwards.
 */
#include "server/http/ReplyBuilder.h"

namespace pv::server
{

std::string ReplyBuilder::Dump(const nlohmann::ordered_json& record)
{
    // The replace handler substitutes invalid UTF-8 instead of throwing.
    return record.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

ReplyBuilder& ReplyBuilder::BeginMember()
{
    if (m_memberOpen)
        m_text += ']';
    m_text += m_members == 0 ? "[" : ",[";
    ++m_members;
    m_memberOpen = true;
    m_memberEmpty = true;
    return *this;
}

ReplyBuilder& ReplyBuilder::Add(const nlohmann::ordered_json& record)
{
    if (!m_memberOpen)
        BeginMember();
    if (!m_memberEmpty)
        m_text += ',';
    m_text += Dump(record);
    m_memberEmpty = false;
    ++m_records;
    return *this;
}

std::string ReplyBuilder::Text() const
{
    if (m_members == 0)
        return "[]";
    // A lone empty member holds "[" in m_text and comes out as "[[]]".
    return "[" + m_text + "]]";
}

} // namespace pv::server

/*
 * Builds a JSON tree while the parser reports its events. Each value goes through Add, which makes
 * it the root, appends it to the innermost open array or hands it to AddMember for an object. The
 * stack m_open holds pointers into the tree; they stay valid because only the innermost container
 * grows, so no ancestor's storage moves while a child is open.
 */
#include "client/online/ReplyTreeBuilder.h"

bool ReplyTreeBuilder::Parse(std::string_view text)
{
    m_root = Json();
    m_open.clear();
    return Json::sax_parse(text, this) && m_open.empty();
}

ReplyTreeBuilder::Json* ReplyTreeBuilder::Add(Json&& value)
{
    if (m_open.empty())
    {
        m_root = std::move(value);
        return &m_root;
    }
    Open& top = m_open.back();
    if (top.node->is_array())
    {
        Json::array_t& array = top.node->get_ref<Json::array_t&>();
        array.push_back(std::move(value));
        return &array.back();
    }
    return AddMember(top, std::move(value));
}

ReplyTreeBuilder::Json* ReplyTreeBuilder::AddMember(Open& object, Json&& value)
{
    Json::object_t& members = object.node->get_ref<Json::object_t&>();
    auto& list = static_cast<Json::object_t::Container&>(members); // appended to without a search
    if (!object.index.empty())
    {
        // The index stores positions rather than pointers because the list moves its members when
        // it grows. For {"a":1,"b":2,"a":3} either search leaves a=3 first, then b=2.
        const auto [it, fresh] = object.index.try_emplace(m_key, list.size());
        if (!fresh)
        {
            return &(list[it->second].second = std::move(value));
        }
    }
    else
    {
        for (auto& member : list)
        {
            if (member.first == m_key)
            {
                return &(member.second = std::move(value));
            }
        }
        // Reached with 15 members present and a sixteenth new name: all 16 are indexed, the new
        // one at position 15, where the append below puts it. Later members use the index.
        if (list.size() + 1 == kLinearSearchMembers)
        {
            for (std::size_t i = 0; i < list.size(); ++i)
            {
                object.index.emplace(list[i].first, i);
            }
            object.index.emplace(m_key, list.size());
        }
    }
    // The name is moved only now, after the index has made its own copy.
    list.emplace_back(std::move(m_key), std::move(value));
    return &list.back().second;
}

bool ReplyTreeBuilder::OpenContainer(Json&& empty)
{
    // With a limit of 16 the seventeenth nested container is refused before it is added, and
    // returning false stops the parser.
    if (m_open.size() + 1 > m_maxDepth)
    {
        return false;
    }
    Json* node = Add(std::move(empty));
    m_open.push_back({node, {}});
    return true;
}

bool ReplyTreeBuilder::null()
{
    Add(Json());
    return true;
}

bool ReplyTreeBuilder::boolean(bool value)
{
    Add(Json(value));
    return true;
}

bool ReplyTreeBuilder::number_integer(number_integer_t value)
{
    Add(Json(value));
    return true;
}

bool ReplyTreeBuilder::number_unsigned(number_unsigned_t value)
{
    Add(Json(value));
    return true;
}

bool ReplyTreeBuilder::number_float(number_float_t value, const string_t& /*text*/)
{
    Add(Json(value));
    return true;
}

bool ReplyTreeBuilder::string(string_t& value)
{
    Add(Json(std::move(value)));
    return true;
}

bool ReplyTreeBuilder::binary(binary_t& /*value*/)
{
    return false; // JSON text has no binary values
}

bool ReplyTreeBuilder::start_object(std::size_t /*elements*/)
{
    return OpenContainer(Json::object());
}

bool ReplyTreeBuilder::key(string_t& value)
{
    // Kept until the value arrives. Nested names may overwrite it, since a container is stored
    // under its name as soon as it opens.
    m_key = std::move(value);
    return true;
}

bool ReplyTreeBuilder::end_object()
{
    m_open.pop_back();
    return true;
}

bool ReplyTreeBuilder::start_array(std::size_t /*elements*/)
{
    return OpenContainer(Json::array());
}

bool ReplyTreeBuilder::end_array()
{
    m_open.pop_back();
    return true;
}

bool ReplyTreeBuilder::parse_error(std::size_t /*position*/, const std::string& /*token*/,
                                   const nlohmann::detail::exception& /*error*/)
{
    return false;
}

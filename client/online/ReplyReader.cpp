/*
 * Parses a reply into a JSON tree and walks it by position, from reader to member to record to
 * field. Members and records are bare pointers into the tree, so a reader sharing that tree must
 * outlive them. Parse first looks for a result prepared for the same text and otherwise builds the
 * tree itself. Structure and integer errors met on the walk throw ReplyFormatError, while a text
 * that cannot be parsed gives none.
 */
#include "client/online/ReplyReader.h"

#include "client/online/ReplyTreeBuilder.h"

#include <charconv>

namespace
{
using Json = nlohmann::ordered_json;

// Objects keep their members in a vector: the member at a position is reached directly.
const Json& ElementAt(const Json& container, std::size_t index)
{
    if (container.is_array())
    {
        return container.at(index);
    }
    // This branch does no range check of its own: callers compare the index with Count first.
    const Json::object_t& members = container.get_ref<const Json::object_t&>();
    return (members.begin() + static_cast<std::ptrdiff_t>(index))->second;
}

bool IsContainer(const Json& node)
{
    return node.is_array() || node.is_object();
}
} // namespace

ReplyReader::ReplyReader(nlohmann::ordered_json root) : m_root(std::make_shared<const Json>(std::move(root)))
{
}

bool ReplyReader::Record::Has(std::string_view field) const
{
    return m_node->is_object() && m_node->contains(field);
}

std::string ReplyReader::Record::Text(std::string_view field) const
{
    if (!m_node->is_object())
    {
        return {};
    }
    const auto it = m_node->find(field);
    if (it == m_node->end() || it->is_null())
    {
        return {};
    }
    // Strings are taken directly because dump would put them in quotes.
    if (it->is_string())
    {
        return it->get<std::string>();
    }
    if (it->is_boolean())
    {
        return it->get<bool>() ? "true" : "false";
    }
    // Numbers come out in decimal; a nested array or object comes out as its JSON text.
    return it->dump();
}

// Going through Text lets 42 and "42" both read as 42. A value such as 3.0 becomes "3.0" and
// throws, as do true and null.
std::int32_t ReplyReader::Record::Int(std::string_view field) const
{
    const std::string text = Text(field);
    const auto value = ParseInt32(text);
    if (!value)
    {
        throw ReplyFormatError("field " + std::string(field) + " is not an integer: \"" + text + "\"");
    }
    return *value;
}

std::int64_t ReplyReader::Record::Int64(std::string_view field) const
{
    const std::string text = Text(field);
    const auto value = ParseInt64(text);
    if (!value)
    {
        throw ReplyFormatError("field " + std::string(field) + " is not an integer: \"" + text + "\"");
    }
    return *value;
}

std::size_t ReplyReader::Member::Count() const
{
    // The library reports size 1 for a plain value such as a number, so only containers are asked.
    return IsContainer(*m_node) ? m_node->size() : 0;
}

ReplyReader::Record ReplyReader::Member::At(std::size_t index) const
{
    if (index >= Count())
    {
        throw ReplyFormatError("record " + std::to_string(index) + " is missing");
    }
    const Json& node = ElementAt(*m_node, index);
    if (!node.is_object())
    {
        throw ReplyFormatError("record " + std::to_string(index) + " is not an object");
    }
    return Record(&node);
}

// Scopes form a stack through m_outer, so they must end in the reverse order of their creation.
ReplyReader::Prepared::Prepared(std::string_view text, std::optional<ReplyReader> result)
    : m_text(text), m_result(std::move(result)), m_outer(s_prepared)
{
    s_prepared = this;
}

ReplyReader::Prepared::~Prepared()
{
    s_prepared = m_outer;
}

std::optional<std::optional<ReplyReader>> ReplyReader::TakePrepared(std::string_view text)
{
    Prepared* const prepared = s_prepared;
    // Addresses are compared, not characters: an equal text in another buffer is parsed afresh.
    // Only the innermost scope is looked at, so it hides an outer one even after its result is
    // taken.
    if (prepared == nullptr || prepared->m_taken || prepared->m_text.data() != text.data() ||
        prepared->m_text.size() != text.size())
    {
        return std::nullopt;
    }
    prepared->m_taken = true;
    // The outer optional says a result was prepared, the inner one whether it holds a reader. A
    // prepared failure thus makes Parse return none without parsing again.
    return prepared->m_result;
}

std::optional<ReplyReader> ReplyReader::Parse(std::string_view text)
{
    if (std::optional<std::optional<ReplyReader>> prepared = TakePrepared(text))
    {
        return std::move(*prepared);
    }
    return ParseDocument(text);
}

std::optional<ReplyReader> ReplyReader::ParseDocument(std::string_view text)
{
    ReplyTreeBuilder builder(kMaxDepth);
    // A lone value such as 42 is valid JSON but has no members to walk, so it is refused.
    if (!builder.Parse(text) || !IsContainer(builder.Root()))
    {
        return std::nullopt;
    }
    return ReplyReader(std::move(builder.Root()));
}

std::size_t ReplyReader::Count() const
{
    return m_root->size();
}

ReplyReader::Member ReplyReader::At(std::size_t index) const
{
    if (index >= Count())
    {
        throw ReplyFormatError("member " + std::to_string(index) + " is missing");
    }
    const Json& node = ElementAt(*m_root, index);
    if (!IsContainer(node))
    {
        throw ReplyFormatError("member " + std::to_string(index) + " is not a container");
    }
    return Member(&node);
}

namespace
{
template <typename Int>
std::optional<Int> ParseDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    {
        text.remove_suffix(1);
    }
    // from_chars accepts a minus but no plus, so the plus is removed by hand. Without the check
    // below, "+-5" would then read as -5.
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
        {
            return std::nullopt;
        }
    }
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" stops early and gives none. "2147483648" is out of
    // range for 32 bits but reads as a 64-bit value.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
    {
        return std::nullopt;
    }
    return value;
}
} // namespace

std::optional<std::int32_t> ReplyReader::ParseInt32(std::string_view text)
{
    return ParseDecimal<std::int32_t>(text);
}

std::optional<std::int64_t> ReplyReader::ParseInt64(std::string_view text)
{
    return ParseDecimal<std::int64_t>(text);
}

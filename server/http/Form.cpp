/*
 * Splits a form body into decoded name and value pairs kept in arrival order; lookups scan that
 * list through Find.
 */
#include "server/http/Form.h"

#include "server/http/PercentCoding.h"

#include <charconv>

namespace pv::server
{

std::optional<Form> Form::Parse(std::string_view body, std::size_t maxFields)
{
    Form form;
    while (!body.empty())
    {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // Without a further '&' the pair above was the whole rest, so the body is emptied. Using
        // amp + 1 here would wrap to 0 and repeat the same text for ever.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty())
            continue;
        // Splitting comes before decoding, so an encoded %26 or %3D stays part of its text.
        // "a=b=c" gives the value "b=c".
        const std::size_t eq = pair.find('=');
        auto name = PercentCoding::Decode(pair.substr(0, eq), true);
        auto value = PercentCoding::Decode(
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        // Names are compared decoded, so "a=1&%61=2" counts as a repeat.
        if (!name || !value || name->empty() || form.Find(*name) || form.m_fields.size() >= maxFields)
            return std::nullopt;
        form.m_fields.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

const std::string* Form::Find(std::string_view name) const
{
    for (const auto& [key, value] : m_fields)
        if (key == name)
            return &value;
    return nullptr;
}

std::string Form::Text(std::string_view name) const
{
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

std::optional<std::int64_t> Form::Integer(std::string_view name, std::int64_t min, std::int64_t max) const
{
    const std::string* value = Find(name);
    if (!value || value->empty())
        return std::nullopt;
    std::int64_t parsed = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // Text left over after the digits, as in "12x", makes ptr differ from end.
    if (ec != std::errc() || ptr != end || parsed < min || parsed > max)
        return std::nullopt;
    return parsed;
}

} // namespace pv::server

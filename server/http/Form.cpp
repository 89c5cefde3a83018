#include "server/http/Form.h"

#include <charconv>

namespace pv::server
{
namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
        {
            out.push_back(' ');
        }
        else if (c == '%')
        {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        }
        else
        {
            out.push_back(c);
        }
    }
    return out;
}
} // namespace

std::optional<Form> Form::Parse(std::string_view body, std::size_t maxFields)
{
    Form form;
    while (!body.empty())
    {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty())
            continue;
        const std::size_t eq = pair.find('=');
        auto name = Unescape(pair.substr(0, eq));
        auto value = Unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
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
    if (ec != std::errc() || ptr != end || parsed < min || parsed > max)
        return std::nullopt;
    return parsed;
}

} // namespace pv::server

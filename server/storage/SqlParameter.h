#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace pv::server
{

/// One parameter of a statement, sent apart from the SQL text, so that no value can change what the
/// statement does: an integer (also a flag: 0 or 1) or a text. A text is a view, bound (copied) by the call
/// it is given to. Both stores take their parameters as a list of these, numbered from 1 in the order given.
class SqlParameter
{
public:
    // Implicit, so that a statement's parameters read as a plain list: {userSeq, nick, blocked}.
    template <std::integral Integer>
    SqlParameter(Integer value) : m_value(static_cast<std::int64_t>(value))
    {
    }
    SqlParameter(std::string_view text) : m_value(text) {}
    SqlParameter(const char* text) : m_value(std::string_view(text)) {}
    SqlParameter(const std::string& text) : m_value(std::string_view(text)) {}

    bool IsInteger() const { return std::holds_alternative<std::int64_t>(m_value); }
    /// The integer (0 for a text).
    std::int64_t Integer() const;
    /// The text (empty for an integer).
    std::string_view Text() const;
    /// The value as text, integers in decimal: the form PostgreSQL receives.
    std::string ToText() const;

private:
    std::variant<std::int64_t, std::string_view> m_value;
};

/// The parameters of one statement, in order.
using SqlParameters = std::initializer_list<SqlParameter>;

} // namespace pv::server

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::server
{

/// The fields of a URL-encoded form, in order.
class Form
{
public:
    /// Parses application/x-www-form-urlencoded text ("+" is a space, %XX a byte). Empty on a malformed
    /// escape, a repeated field name, or more than maxFields fields.
    static std::optional<Form> Parse(std::string_view body, std::size_t maxFields = 32);

    /// The field's value, if present.
    const std::string* Find(std::string_view name) const;
    /// The field's value, or empty text when absent.
    std::string Text(std::string_view name) const;
    /// The field as a decimal integer in [min, max]; empty when absent, malformed or out of range.
    std::optional<std::int64_t> Integer(std::string_view name, std::int64_t min, std::int64_t max) const;
    /// All fields in order.
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_fields; }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

} // namespace pv::server

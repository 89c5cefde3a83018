#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::server
{

/// Header fields of a request or a reply, in order; names keep their spelling and match without regard to
/// case.
class HttpHeaders
{
public:
    using Field = std::pair<std::string, std::string>;

    /// The first value of a field, or nullptr when absent.
    const std::string* Find(std::string_view name) const;
    /// Number of fields of that name.
    std::size_t Count(std::string_view name) const;
    /// Appends a field (a repeated name stays repeated).
    void Add(std::string name, std::string value);
    /// Replaces every field of that name by one with this value.
    void Set(std::string name, std::string value);
    /// All fields in order.
    const std::vector<Field>& Fields() const { return m_fields; }

    /// True when a and b are equal without regard to ASCII case.
    static bool SameName(std::string_view a, std::string_view b);

private:
    std::vector<Field> m_fields;
};

} // namespace pv::server

/*
 * Reads a statement parameter back as either kind; asking for the kind it does not hold gives a
 * neutral value instead of throwing std::bad_variant_access.
 */
#include "server/storage/SqlParameter.h"

namespace pv::server
{

std::int64_t SqlParameter::Integer() const
{
    const auto* value = std::get_if<std::int64_t>(&m_value);
    return value ? *value : 0;
}

std::string_view SqlParameter::Text() const
{
    const auto* text = std::get_if<std::string_view>(&m_value);
    return text ? *text : std::string_view();
}

std::string SqlParameter::ToText() const
{
    return IsInteger() ? std::to_string(Integer()) : std::string(Text());
}

} // namespace pv::server

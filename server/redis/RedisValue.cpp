/*
 * Reads replies leniently: a wrong type or a missing element gives a fallback or Nil instead of an
 * exception.
 */
#include "server/redis/RedisValue.h"

#include <charconv>

namespace pv::server
{

std::int64_t RedisValue::AsInteger(std::int64_t fallback) const
{
    if (type == Type::Integer)
        return integer;
    if (type != Type::String)
        return fallback;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number in range: "12x", an empty text and an overflow all give
    // fallback.
    return ec == std::errc() && ptr == text.data() + text.size() ? value : fallback;
}

const RedisValue& RedisValue::At(std::size_t i) const
{
    // Static, so the returned reference stays valid and calls of At can be chained.
    static const RedisValue kNil;
    return type == Type::Array && i < elements.size() ? elements[i] : kNil;
}

} // namespace pv::server

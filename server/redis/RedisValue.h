#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pv::server
{

/// One reply of Redis, copied out of the client library's reply object.
struct RedisValue
{
    enum class Type
    {
        Nil,
        Integer,
        String,
        Status,
        Error,
        Array,
    };

    Type type = Type::Nil;
    std::int64_t integer = 0;         ///< for Integer
    std::string text;                 ///< for String, Status and Error
    std::vector<RedisValue> elements; ///< for Array

    bool IsNil() const { return type == Type::Nil; }
    bool IsError() const { return type == Type::Error; }
    /// The integer of an Integer reply, or a String reply read as a decimal integer; fallback otherwise.
    std::int64_t AsInteger(std::int64_t fallback = 0) const;
    /// Element i of an Array reply, or a Nil value when there is none.
    const RedisValue& At(std::size_t i) const;
};

} // namespace pv::server

#pragma once
// Values that cross the platform plug-in boundary: the argument and result types of a call by method name.

#include <cstdint>
#include <string>
#include <variant>

/// One argument or result of a plug-in call: none, bool, 32-bit int, 64-bit long or text.
using PluginValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string>;

/// The result type a caller expects from a plug-in method.
enum class PluginResultKind
{
    None, ///< the method returns nothing
    Text, ///< the method returns a text
    Bool, ///< the method returns a boolean
};

/// Readable form of a value for logs and test messages: text quoted, longs suffixed with L.
std::string PluginValueToString(const PluginValue& value);

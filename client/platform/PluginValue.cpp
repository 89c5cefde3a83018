/*
 * Formats a plug-in value for reading by visiting whichever type the variant holds.
 */
#include "client/platform/PluginValue.h"

#include <type_traits>

std::string PluginValueToString(const PluginValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string
        {
            using T = std::decay_t<decltype(v)>;
            // Chosen at compile time, since v has another type in each instantiation: 5 gives 5 as
            // a 32-bit value and 5L as a 64-bit one.
            if constexpr (std::is_same_v<T, std::monostate>)
                return "none";
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return std::to_string(v) + "L";
            else
                return "\"" + v + "\"";
        },
        value);
}

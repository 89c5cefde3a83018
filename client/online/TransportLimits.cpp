/*
 * Starts from the struct's defaults and overwrites each limit with its configured value where that
 * is a positive number.
 */
#include "client/online/TransportLimits.h"

#include "client/core/ClientConfig.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
/// The key's value as a positive number, or `fallback` (ClientConfig refuses other values when set).
double Number(const ClientConfig& config, const char* key, double fallback)
{
    const std::string& text = config.Get(key);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must parse: "2.5" is taken, while "10s", "0", "-3" and an empty value give
    // the fallback.
    return !text.empty() && end != nullptr && *end == '\0' && value > 0.0 ? value : fallback;
}
} // namespace

TransportLimits TransportLimits::FromConfig(const ClientConfig& config)
{
    TransportLimits limits;
    limits.connectTimeout = Number(config, "http_connect_timeout", limits.connectTimeout);
    limits.totalTimeout = Number(config, "http_total_timeout", limits.totalTimeout);
    limits.headerTimeout = Number(config, "http_header_timeout", limits.headerTimeout);
    // From here on the fallbacks repeat the header's defaults as literals, so a changed default
    // must be changed in both places.
    limits.lowSpeedLimit = static_cast<long>(Number(config, "http_low_speed_limit", 100.0));
    // Rounded up, so 0.2 becomes 1 second and not 0.
    limits.lowSpeedTime = static_cast<long>(std::ceil(Number(config, "http_low_speed_time", 10.0)));
    limits.maxReplyBytes = static_cast<std::size_t>(Number(config, "reply_max_bytes", 1 << 20));
    limits.maxInflatedBytes =
        static_cast<std::size_t>(Number(config, "reply_max_inflated_bytes", static_cast<double>(8 << 20)));
    return limits;
}

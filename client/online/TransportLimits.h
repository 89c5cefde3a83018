#pragma once
// The limits of one server exchange: how long it may take and how much its reply may hold. Configured
// values (client.conf keys http_* and reply_max_*); the defaults are far above any real reply.

#include <cstddef>

class ClientConfig;

struct TransportLimits
{
    double connectTimeout = 10.0;        ///< seconds to connect
    double totalTimeout = 30.0;          ///< seconds for the whole exchange once it has a connection slot
    double headerTimeout = 10.0;         ///< seconds from its start until the reply's header block has ended
    long lowSpeedLimit = 100;            ///< bytes per second below which a transfer is stalled
    long lowSpeedTime = 10;              ///< whole seconds a transfer may stay stalled
    std::size_t maxReplyBytes = 1 << 20; ///< largest reply body read (header fields are bounded apart)
    std::size_t maxInflatedBytes = std::size_t{8} << 20; ///< largest decompressed reply

    /// The limits of a configuration (values it does not hold keep the defaults above).
    static TransportLimits FromConfig(const ClientConfig& config);
};

#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace pv::server
{

/// Settings of the HTTP side: the listen address, the bounds every connection and request lives within,
/// and what the application adds (rate limit per address, CORS, static files).
struct HttpSettings
{
    std::string host = "127.0.0.1";     ///< listen address
    int port = 8080;                    ///< listen port; 0 picks a free one
    int threads = 64;                   ///< worker threads that run requests (storage calls block them)
    int ioThreads = 0;                  ///< threads that move bytes; 0 = one per core, at most 4
    std::size_t maxConnections = 20000; ///< open connections at most; more are answered 503 and closed
    std::size_t maxConnectionsPerAddress = 256; ///< open connections of one peer address (0 = no limit)
    int keepAliveMaxCount = 100;                ///< requests per connection before it is closed
    int keepAliveTimeoutSeconds = 5; ///< idle time (no request begun) before a connection is closed
    std::chrono::milliseconds headerTimeout{5000};   ///< from a request's first byte to its complete header
    std::chrono::milliseconds requestTimeout{15000}; ///< from a request's first byte to its reply sent
    std::size_t maxHeaderBytes = 8192;               ///< request line and header fields; more is 431
    std::size_t maxBodyBytes = 16384;                ///< larger bodies are refused with 413
    std::chrono::milliseconds maxQueueWait{2000};    ///< a request that waited longer for a worker gets 503
    std::chrono::milliseconds shutdownGrace{5000};   ///< how long Stop lets requests in progress finish
    double ipRate = 50.0;                            ///< requests per second per peer address (0 = no limit)
    double ipBurst = 200.0;                          ///< requests a peer may make at once
    std::string corsOrigin;                          ///< Access-Control-Allow-Origin value; empty = no CORS
    std::string staticDir;                           ///< folder served to GET requests; empty = none
};

} // namespace pv::server

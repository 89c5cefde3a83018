#pragma once

#include "server/http/HttpReply.h"
#include "server/http/HttpRequest.h"

#include <chrono>
#include <string>

namespace pv::server
{

/// What the HTTP layer asks of the application.
class HttpHandler
{
public:
    virtual ~HttpHandler() = default;

    /// Answers one complete request; runs on a worker thread, may block, must not throw.
    virtual HttpReply Handle(const HttpRequest& request) = 0;
    /// The reply to a request refused by the layer itself (framing, limits, time-outs, overload); runs on
    /// any thread and must be quick.
    virtual HttpReply Refuse(int status, const std::string& reason) const = 0;
    /// Called once a reply was sent (or could not be): request holds what had arrived of it.
    virtual void Finished(const HttpRequest& request, const HttpReply& reply,
                          std::chrono::microseconds elapsed) = 0;
    /// Called when a connection was refused as it came (reason: "max_connections", "per_address"); any
    /// thread, must be quick.
    virtual void ConnectionRefused(const char* reason) { (void)reason; }
};

} // namespace pv::server

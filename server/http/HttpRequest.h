#pragma once

#include "server/http/HttpHeaders.h"

#include <string>

namespace pv::server
{

/// One complete request as the HTTP layer hands it to the application.
struct HttpRequest
{
    std::string method;  ///< as sent ("GET", "POST", ...)
    std::string target;  ///< request target as sent, query included
    std::string path;    ///< the target up to '?', still percent-encoded
    HttpHeaders headers; ///< header fields
    std::string body;    ///< the whole body (chunked framing removed)
    std::string peer;    ///< address of the connected peer
};

} // namespace pv::server

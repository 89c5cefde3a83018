#pragma once

#include "server/http/HttpHeaders.h"

#include <string>

namespace pv::server
{

/// One reply as the application hands it to the HTTP layer, plus what the request log line tells about it.
/// The layer adds Content-Length and Connection; everything else is set here.
struct HttpReply
{
    int status = 200;    ///< HTTP status
    HttpHeaders headers; ///< header fields
    std::string body;    ///< body bytes, sent as they are
    std::string command; ///< for the log: command name ("" when none)
    std::string note;    ///< for the log: reason of a refusal or what became of a submission
    int rows = 0;        ///< for the log: records in the reply
};

} // namespace pv::server

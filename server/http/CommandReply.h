#pragma once

#include <string>

namespace pv::server
{

class ReplyBuilder;

/// What a request is answered with. A normal answer (status 200) carries the envelope headers
/// "PDO-ERRORCODE" "00000" and "PDO-DATAROWS" = rows, which must be at least 1 (the client resends at once
/// on "0"). Refusals use HTTP status codes, on which the client's retry policy stops.
struct CommandReply
{
    int status = 200;    ///< HTTP status
    std::string body;    ///< gzip-compressed reply text
    int rows = 0;        ///< records in the reply
    std::string command; ///< command name for the request log
    std::string note;    ///< reason of a refusal, for the request log

    /// A normal answer from built records.
    static CommandReply Records(const ReplyBuilder& builder);
    /// A normal answer from an already compressed body.
    static CommandReply Compressed(std::string body, int rows);
    /// A refusal with status and reason (the body is a gzip JSON error record).
    static CommandReply Error(int status, std::string reason);
};

} // namespace pv::server

/*
 * Builds the replies the HTTP layer sends: both forms of normal answer go through Compressed and
 * keep status 200, while a refusal carries one gzip error record and leaves rows at 0.
 */
#include "server/http/CommandReply.h"

#include "server/http/Gzip.h"
#include "server/http/ReplyBuilder.h"

namespace pv::server
{

CommandReply CommandReply::Records(const ReplyBuilder& builder)
{
    return Compressed(Gzip::Compress(builder.Text()), builder.Records());
}

CommandReply CommandReply::Compressed(std::string body, int rows)
{
    CommandReply reply;
    reply.body = std::move(body);
    reply.rows = rows;
    return reply;
}

CommandReply CommandReply::Error(int status, std::string reason)
{
    ReplyBuilder builder;
    builder.Add({{"strSection", "ERROR"}, {"iResultCode", "0"}, {"strMessage", reason}});
    CommandReply reply;
    reply.status = status;
    reply.body = Gzip::Compress(builder.Text());
    // Moved last, because the record above is built from the same text.
    reply.note = std::move(reason);
    return reply;
}

} // namespace pv::server

/*
 * Turns lists of commands into hiredis calls and the replies into values that own their data.
 * Pipeline drives the work: Send opens the connection when there is none, queues everything and
 * reads one reply per command, and Pipeline decides whether to repeat it. Fail is the common way
 * out of a broken connection: it drops the context, so a null m_context means that the next Send
 * must connect. A command Redis refused is not a failure here but a reply of type Error.
 */
#include "server/redis/RedisConnection.h"

#include "server/redis/RedisError.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <set>

namespace pv::server
{
namespace
{
timeval ToTimeval(std::chrono::milliseconds d)
{
    timeval tv{};
    tv.tv_sec = static_cast<decltype(tv.tv_sec)>(d.count() / 1000);
    // The remainder goes into microseconds: 1500 ms gives 1 s and 500000 us.
    tv.tv_usec = static_cast<decltype(tv.tv_usec)>((d.count() % 1000) * 1000);
    return tv;
}

RedisValue Copy(const redisReply& reply)
{
    RedisValue value;
    switch (reply.type)
    {
    case REDIS_REPLY_INTEGER:
        value.type = RedisValue::Type::Integer;
        value.integer = reply.integer;
        break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
        value.type = reply.type == REDIS_REPLY_STRING   ? RedisValue::Type::String
                     : reply.type == REDIS_REPLY_STATUS ? RedisValue::Type::Status
                                                        : RedisValue::Type::Error;
        value.text.assign(reply.str, reply.len);
        break;
    case REDIS_REPLY_ARRAY:
        value.type = RedisValue::Type::Array;
        value.elements.reserve(reply.elements);
        // Nested arrays are copied by recursion, so nothing in the result points into the hiredis
        // reply, which Send frees.
        for (std::size_t i = 0; i < reply.elements; ++i)
            value.elements.push_back(Copy(*reply.element[i]));
        break;
    // A nil reply, like any type without a case above, leaves the value at its default, Nil.
    default:
        break;
    }
    return value;
}

bool IsNoScript(const RedisValue& value)
{
    return value.IsError() && value.text.starts_with("NOSCRIPT");
}
} // namespace

void RedisConnection::CloseContext::operator()(redisContext* context) const
{
    redisFree(context);
}

RedisConnection::RedisConnection(std::string host, int port, std::chrono::milliseconds timeout)
    : m_host(std::move(host)), m_port(port), m_timeout(timeout)
{
}

RedisConnection::~RedisConnection() = default;

void RedisConnection::Fail(const std::string& what)
{
    // Built before the reset below, because errstr lives inside the context that the reset frees.
    std::string message = what;
    if (m_context && m_context->err)
        message += ": " + std::string(m_context->errstr);
    m_context.reset(); // the next pipeline connects again
    throw RedisError(message + " (" + m_host + ":" + std::to_string(m_port) + ")");
}

void RedisConnection::Open()
{
    m_context.reset(redisConnectWithTimeout(m_host.c_str(), m_port, ToTimeval(m_timeout)));
    if (!m_context)
        throw RedisError("out of memory for a connection");
    // hiredis reports a failed connect through a context with err set; Fail must drop it, or the
    // next Send would take it for an open connection.
    if (m_context->err)
        Fail("cannot connect");
    if (redisSetTimeout(m_context.get(), ToTimeval(m_timeout)) != REDIS_OK)
        Fail("cannot set the time-out");
}

std::vector<RedisValue> RedisConnection::Send(const std::vector<RedisCommand>& commands)
{
    if (!m_context)
        Open();
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const RedisCommand& command : commands)
    {
        argv.clear();
        lengths.clear();
        for (const std::string& arg : command.args)
        {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        // hiredis formats the words into its own output buffer, so argv and lengths can be reused
        // for the next command. Explicit lengths let an argument hold zero bytes.
        if (redisAppendCommandArgv(m_context.get(), static_cast<int>(argv.size()), argv.data(),
                                   lengths.data()) != REDIS_OK)
            Fail("cannot queue a command");
    }
    std::vector<RedisValue> replies;
    replies.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        void* raw = nullptr;
        // The first call writes out the whole queue before it reads. One reply is read for each
        // command, since one left unread would be taken for the answer to a later pipeline.
        if (redisGetReply(m_context.get(), &raw) != REDIS_OK || !raw)
            Fail("connection lost");
        // Frees the reply even when Copy throws.
        const std::unique_ptr<redisReply, void (*)(void*)> reply(static_cast<redisReply*>(raw),
                                                                 freeReplyObject);
        replies.push_back(Copy(*reply));
    }
    return replies;
}

std::vector<RedisValue> RedisConnection::Pipeline(const std::vector<RedisCommand>& commands)
{
    std::vector<RedisValue> replies;
    // Read before Send, which may open the context or, on failure, drop it. A connection opened
    // just now gets no second try.
    const bool wasOpen = m_context != nullptr;
    try
    {
        replies = Send(commands);
    }
    catch (const RedisError&)
    {
        // A connection that stood idle may have been closed by a Redis that restarted since: one new
        // connection and one more try (every pipeline here may be repeated).
        if (!wasOpen)
            throw;
        // Fail has already dropped the broken context, so this Send connects anew; an error now
        // goes to the caller.
        replies = Send(commands);
    }
    if (std::none_of(replies.begin(), replies.end(), IsNoScript))
        return replies;
    // Redis lost its scripts (a restart or SCRIPT FLUSH): give it those of this pipeline and send again.
    // A command that met NOSCRIPT did nothing, and every script call here may be repeated.
    std::set<const RedisScript*> scripts;
    // The set holds each script once: three calls of one script lead to a single SCRIPT LOAD.
    for (const RedisCommand& command : commands)
        if (command.script)
            scripts.insert(command.script);
    std::vector<RedisCommand> loads;
    for (const RedisScript* script : scripts)
        loads.push_back(RedisCommand::Plain({"SCRIPT", "LOAD", script->Source()}));
    for (const RedisValue& loaded : Send(loads))
        if (loaded.IsError())
            throw RedisError("script refused: " + loaded.text);
    // Sends the whole pipeline, including commands that already succeeded in the first round.
    // These replies are returned as they are, even if one is NOSCRIPT again.
    return Send(commands);
}

RedisValue RedisConnection::Run(const RedisCommand& command)
{
    // One command gives exactly one reply, so front() exists.
    return std::move(Pipeline({command}).front());
}

} // namespace pv::server

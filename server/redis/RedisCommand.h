#pragma once

#include "server/redis/RedisScript.h"

#include <string>
#include <vector>

namespace pv::server
{

/// One command of a pipeline: its words, and the script it calls when it is an EVALSHA.
struct RedisCommand
{
    std::vector<std::string> args;
    const RedisScript* script = nullptr;

    /// A plain command.
    static RedisCommand Plain(std::vector<std::string> args) { return {std::move(args), nullptr}; }
    /// A call of script with its keys and arguments.
    static RedisCommand Call(const RedisScript& script, const std::vector<std::string>& keys,
                             const std::vector<std::string>& arguments)
    {
        RedisCommand command{{"EVALSHA", script.Sha(), std::to_string(keys.size())}, &script};
        command.args.insert(command.args.end(), keys.begin(), keys.end());
        command.args.insert(command.args.end(), arguments.begin(), arguments.end());
        return command;
    }
};

} // namespace pv::server

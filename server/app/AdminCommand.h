#pragma once

#include "server/app/ServerConfig.h"

#include <ostream>

namespace pv::server
{

/// The operator command line: block, unblock, top, flagged. Works on the store directly, also while a
/// server runs on it (that server picks block changes up within a second).
class AdminCommand
{
public:
    /// Runs the command in config.adminArgs; writes results to out and problems to err; returns the exit
    /// status.
    static int Run(const ServerConfig& config, std::ostream& out, std::ostream& err);
};

} // namespace pv::server

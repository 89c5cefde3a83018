/*
 * Forwards the server's log lines to the test log, at Info level and prefixed "[server] ".
 */
#include "tests/support/ServerLogCapture.h"

#include "engine/testing/TestLog.h"
#include "server/app/Log.h"

#include <string>

namespace pv::testing
{

ServerLogCapture::ServerLogCapture()
{
    server::Log::SetSink([](std::string_view line)
                         { TestLog::Add(Log::Level::Info, "[server] " + std::string(line)); });
}

ServerLogCapture::~ServerLogCapture()
{
    server::Log::SetSink({});
}

namespace
{
// Static lifetime sets the sink during static initialisation and resets it at program exit.
const ServerLogCapture g_capture;
} // namespace

} // namespace pv::testing

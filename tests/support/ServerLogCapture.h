#pragma once

// The log of the account servers that client tests run in process, sent to the running test's debug log
// (engine/testing/TestLog.h): printed with a test that fails, not with every test that passes. One object
// (in ServerLogCapture.cpp) does it for the whole program; pv_add_gtest links it into every test program
// that links the server.

namespace pv::testing
{

/// Points the server's log at the test log while it exists.
class ServerLogCapture
{
public:
    ServerLogCapture();
    ~ServerLogCapture();
    ServerLogCapture(const ServerLogCapture&) = delete;
    ServerLogCapture& operator=(const ServerLogCapture&) = delete;
};

} // namespace pv::testing

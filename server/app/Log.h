#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace pv::server
{

/// The server's log: one line per call, written whole. Goes to stderr unless a sink is set.
class Log
{
public:
    using Sink = std::function<void(std::string_view line)>;

    /// Writes one line (a newline is added; control characters in it are written as \xNN).
    static void Write(std::string_view line);
    /// Replaces the output (tests capture or silence it); an empty sink restores stderr.
    static void SetSink(Sink sink);

private:
    static std::mutex& Mutex();
    static Sink& CurrentSink();
};

} // namespace pv::server

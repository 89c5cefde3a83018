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
    /// A value taken from outside, for a log line: in double quotes, with '"' and '\\' escaped by a
    /// backslash and every byte outside printable ASCII written as \xNN, so that no value can end the
    /// field, start a line or carry a line separator of any kind.
    static std::string Quote(std::string_view value);
    /// Replaces the output (tests capture or silence it); an empty sink restores stderr.
    static void SetSink(Sink sink);

private:
    static std::mutex& Mutex();
    static Sink& CurrentSink();
};

} // namespace pv::server

#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pv::server
{

/// The server's log: one line per call, written whole. Goes to stderr unless a sink is set.
class Log
{
public:
    using Sink = std::function<void(std::string_view line)>;

    /// How lines are written: plain text, or one JSON object per line (for log collectors).
    enum class Format
    {
        Text,
        Json,
    };

    /// One field of an event line.
    struct Field
    {
        std::string name;
        std::string value;
        bool fromOutside = false; ///< taken from a request: quoted in text lines (see Quote)
    };

    /// Writes one line (a newline is added; control characters in it are written as \xNN). In JSON it
    /// becomes {"time":...,"msg":line}.
    static void Write(std::string_view line);
    /// Writes an event with fields: as text `event name=value ...` (values from outside quoted), as JSON
    /// {"time":...,"event":event,"name":"value",...}.
    static void Event(std::string_view event, const std::vector<Field>& fields);
    /// Chooses the format of every line from now on.
    static void SetFormat(Format format);
    /// A value taken from outside, for a log line: in double quotes, with '"' and '\\' escaped by a
    /// backslash and every byte outside printable ASCII written as \xNN, so that no value can end the
    /// field, start a line or carry a line separator of any kind.
    static std::string Quote(std::string_view value);
    /// Replaces the output (tests capture or silence it); an empty sink restores stderr.
    static void SetSink(Sink sink);

private:
    static std::mutex& Mutex();
    static Sink& CurrentSink();
    static std::atomic<Format>& CurrentFormat();
    static void Emit(std::string text);
};

} // namespace pv::server

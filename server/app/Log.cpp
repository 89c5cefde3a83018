/*
 * Writes log lines to a replaceable sink or to stderr, with one mutex guarding both the sink and
 * the output so that lines from different threads do not mix. Callers wrap outside values in
 * Quote, and Write then escapes the whole line; quoted values hold no control characters any more,
 * so they are not escaped twice.
 */
#include "server/app/Log.h"

#include <string>
#include <unistd.h>

namespace pv::server
{

std::mutex& Log::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers must hold the mutex while they use the reference.
Log::Sink& Log::CurrentSink()
{
    static Sink sink;
    return sink;
}

namespace
{
/// The line with control characters written as \xNN, so text from outside cannot start a line of its own.
std::string Escape(std::string_view line)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (const char c : line)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a line feed becomes
        // \x0a.
        if (byte >= 0x20 && byte != 0x7F)
        {
            out.push_back(c);
            continue;
        }
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}
} // namespace

std::string Log::Quote(std::string_view value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(value.size() + 2);
    for (const char c : value)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out.push_back('\\');
            out.push_back(c);
        }
        else if (byte >= 0x20 && byte < 0x7F)
        {
            out.push_back(c);
        }
        else
        {
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    out.push_back('"');
    return out;
}

void Log::Write(std::string_view line)
{
    std::string text = Escape(line);
    std::lock_guard lock(Mutex());
    if (CurrentSink())
    {
        // Runs with the mutex held, so a sink must not call Write or SetSink itself.
        CurrentSink()(text);
        return;
    }
    text.push_back('\n');
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        // On an error the rest of the line is dropped; logging never throws for it.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
}

void Log::SetSink(Sink sink)
{
    std::lock_guard lock(Mutex());
    CurrentSink() = std::move(sink);
}

} // namespace pv::server

/*
 * Builds single log lines from plain messages or named fields and hands them to stderr or a
 * replacement sink. The format is an atomic read outside the lock, and each line is built in full
 * before Emit takes the mutex. That mutex covers both the output and the sink, so lines from
 * several threads do not mix.
 */
#include "server/app/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace pv::server
{

// Built on first use, so code that logs during static initialisation elsewhere finds a ready
// mutex; the sink and format below work alike.
std::mutex& Log::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

Log::Sink& Log::CurrentSink()
{
    static Sink sink;
    return sink;
}

std::atomic<Log::Format>& Log::CurrentFormat()
{
    static std::atomic<Format> format{Format::Text};
    return format;
}

namespace
{
/// UTC moment with milliseconds, as ISO 8601.
std::string TimeText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

/// JSON text of one line: every byte outside ASCII as an escape, invalid UTF-8 replaced.
std::string JsonLine(const nlohmann::ordered_json& object)
{
    // Without the replace handler, dump throws on invalid UTF-8, and one bad byte would turn a log
    // call into an exception.
    return object.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

/// The line with control characters written as \xNN, so text from outside cannot start a line of its own.
std::string Escape(std::string_view line)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (const char c : line)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a newline, 0x0A,
        // becomes \x0a.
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

void Log::Emit(std::string text)
{
    // The lock is held while the sink runs and is not recursive, so a sink must not log or call
    // SetSink.
    std::lock_guard lock(Mutex());
    if (CurrentSink())
    {
        CurrentSink()(text);
        return;
    }
    text.push_back('\n');
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        // A write may take only part of the line, hence the loop; on an error the rest is dropped
        // and the caller is not told.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
}

void Log::Write(std::string_view line)
{
    if (CurrentFormat() == Format::Json)
    {
        nlohmann::ordered_json object;
        object["time"] = TimeText();
        object["msg"] = std::string(line);
        Emit(JsonLine(object));
        return;
    }
    Emit(Escape(line));
}

void Log::Event(std::string_view event, const std::vector<Field>& fields)
{
    if (CurrentFormat() == Format::Json)
    {
        nlohmann::ordered_json object;
        object["time"] = TimeText();
        object["event"] = std::string(event);
        // Names are used as keys: a repeated name keeps the last value, and one called time or
        // event replaces that entry.
        for (const Field& field : fields)
            object[field.name] = field.value;
        Emit(JsonLine(object));
        return;
    }
    std::string line(event);
    for (const Field& field : fields)
        line +=
            " " + field.name + "=" +
            (field.fromOutside ? (field.value.empty() ? std::string("-") : Quote(field.value)) : field.value);
    // Quoted values hold only printable ASCII by now, so Escape leaves them as they are and acts
    // on the event name, field names and unquoted values.
    Emit(Escape(line));
}

void Log::SetFormat(Format format)
{
    CurrentFormat() = format;
}

void Log::SetSink(Sink sink)
{
    std::lock_guard lock(Mutex());
    CurrentSink() = std::move(sink);
}

} // namespace pv::server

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

Log::Sink& Log::CurrentSink()
{
    static Sink sink;
    return sink;
}

void Log::Write(std::string_view line)
{
    std::lock_guard lock(Mutex());
    if (CurrentSink())
    {
        CurrentSink()(line);
        return;
    }
    std::string text(line);
    text.push_back('\n');
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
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

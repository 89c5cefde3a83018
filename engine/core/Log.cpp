/*
 * Sends each message to up to three places: standard error, an append-mode file and a bounded
 * queue in memory. One LogState is shared by all callers, and its mutex guards every access to it.
 * The queue holds the bare message, so text searches never match a level prefix.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>

namespace pv
{

namespace
{
struct LogState
{
    std::mutex mutex;
    std::filesystem::path file;
    std::ofstream stream;
    std::deque<std::string> recent;
    bool echo = true;
};

LogState& State()
{
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}

const char* Prefix(Log::Level level)
{
    switch (level)
    {
    case Log::Level::Info:
        return "[info] ";
    case Log::Level::Warning:
        return "[warn] ";
    case Log::Level::Error:
        return "[error] ";
    }
    return "";
}
} // namespace

void Log::Write(Level level, std::string_view message)
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    std::string line = Prefix(level);
    line.append(message);
    if (state.echo)
    {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (state.stream.is_open())
    {
        state.stream << line << '\n';
        // Flushing after each line keeps the file complete up to the last message if the process
        // dies.
        state.stream.flush();
    }
    state.recent.push_back(std::string(message));
    // One push adds one line, so removing a single line is enough to restore the limit.
    if (state.recent.size() > kKeptLines)
    {
        state.recent.pop_front();
    }
}

void Log::SetFile(const std::filesystem::path& file)
{
    LogState& state = State();
    std::unique_lock lock(state.mutex);
    if (state.stream.is_open())
    {
        state.stream.close();
    }
    state.file = file;
    if (file.empty())
    {
        return;
    }
    // A folder error is ignored here because the open below decides success; a bare file name has
    // no parent folder to create.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    state.stream.open(file, std::ios::app);
    if (!state.stream.is_open())
    {
        state.file.clear();
        // Write locks the same non-recursive mutex, so reporting the failure while still holding
        // it would deadlock.
        lock.unlock();
        Write(Level::Warning, "log file could not be opened: " + file.string());
    }
}

std::filesystem::path Log::GetFile()
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.file;
}

void Log::SetEchoToStderr(bool echo)
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.echo = echo;
}

std::vector<std::string> Log::GetRecentLines()
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return {state.recent.begin(), state.recent.end()};
}

bool Log::Contains(std::string_view text)
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    for (const std::string& line : state.recent)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

void Log::ClearRecentLines()
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.recent.clear();
}

} // namespace pv

/*
 * Turns each message into one prefixed line, hands it to a capture or standard error and to a
 * size-bounded file, and keeps the bare text in a short in-memory history. One LogState holds all
 * of this behind one mutex, which the public methods take before touching it. LogFile does no
 * locking of its own and relies on its callers holding that mutex.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pv
{

namespace
{
/// The log file, appended to through one descriptor.
class LogFile
{
public:
    ~LogFile() { Close(); }
    bool IsOpen() const { return m_fd >= 0; }
    /// Opens (creating) the file for appending; an empty text on success, else why not.
    std::string Open(const std::filesystem::path& file)
    {
        // Dropping the earlier descriptor first means a failed open leaves the object closed
        // instead of still writing to the old file.
        Close();
        // O_NONBLOCK makes opening a FIFO that has no reader fail instead of waiting, and O_APPEND
        // puts each write at the file's current end.
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0)
            return std::strerror(errno);
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        {
            ::close(fd);
            return "not a regular file";
        }
        m_fd = fd;
        m_path = file;
        // Starting from the size on disk makes the bound count what earlier runs wrote.
        m_size = static_cast<std::size_t>(info.st_size);
        return {};
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    /// Appends a line; begins the file anew first when it has grown past the bound.
    void Append(std::string_view line)
    {
        // Tested before the write, so a file of 1048575 bytes still takes one whole line and the
        // next call rotates it.
        if (m_size >= Log::kMaxFileBytes)
            Rotate();
        if (m_fd < 0)
            return;
        while (!line.empty())
        {
            // A write may take only part of the line; the loop goes on with the rest, and m_size
            // counts just the bytes accepted.
            const ssize_t n = ::write(m_fd, line.data(), line.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // a full disk: the line is lost, the game goes on
            line.remove_prefix(static_cast<std::size_t>(n));
            m_size += static_cast<std::size_t>(n);
        }
    }

private:
    // The open descriptor follows the renamed file until Open closes it and creates a new one
    // under the old name. If that fails, m_fd stays -1 and Append returns early.
    void Rotate()
    {
        std::filesystem::path old = m_path;
        old += ".1";
        std::error_code ec;
        std::filesystem::rename(m_path, old, ec);
        const std::filesystem::path path = m_path;
        if (!Open(path).empty())
            Close();
    }

    int m_fd = -1;
    std::filesystem::path m_path;
    std::size_t m_size = 0;
};

struct LogState
{
    std::mutex mutex;
    std::filesystem::path file;
    LogFile stream;
    std::deque<std::string> recent;
    bool echo = true;
    Log::Capture capture;
};

LogState& State()
{
    // Built on first use, so logging during static initialisation elsewhere finds it ready; the
    // language makes this construction thread-safe.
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

/// The message, cut to the bound with a note of its length.
std::string Bounded(std::string_view message)
{
    if (message.size() <= Log::kMaxLineBytes)
        return std::string(message);
    // message[cut] is the first byte dropped. If a three-byte character starts at 4095, byte 4096
    // is a continuation byte, so cut steps back to 4095 and the whole character goes.
    std::size_t cut = Log::kMaxLineBytes;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(message.substr(0, cut)) + "... (" + std::to_string(message.size()) + " bytes)";
}
} // namespace

void Log::Write(Level level, std::string_view message)
{
    const std::string text = Bounded(message);
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    std::string line = Prefix(level);
    line += text;
    line += '\n';
    if (state.capture)
    {
        state.capture(level, line);
    }
    else if (state.echo)
    {
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    state.stream.Append(line);
    // The history takes the bounded text without prefix or newline; a 257th entry pushes out the
    // oldest.
    state.recent.push_back(text);
    if (state.recent.size() > kKeptLines)
    {
        state.recent.pop_front();
    }
}

void Log::SetFile(const std::filesystem::path& file)
{
    LogState& state = State();
    std::unique_lock lock(state.mutex);
    state.stream.Close();
    state.file = file;
    if (file.empty())
    {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string problem = state.stream.Open(file);
    if (!problem.empty())
    {
        state.file.clear();
        // Write locks the same non-recursive mutex, so holding it here would deadlock this thread.
        lock.unlock();
        Write(Level::Warning, "log file could not be opened: " + file.string() + ": " + problem);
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

void Log::SetCapture(Capture capture)
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.capture = std::move(capture);
}

std::vector<std::string> Log::GetRecentLines()
{
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return {state.recent.begin(), state.recent.end()};
}

// Searches the bounded texts, so words beyond the cut are not found. An empty text matches as soon
// as one line is kept.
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

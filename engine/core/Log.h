#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

/// The debug log: one line per message to standard error and, once a file is set, appended to a log file
/// in the data folder. The last lines are also kept in memory so tests can read them. Safe to call from
/// any thread (one lock); logging never stops the game.
///
/// Bounded: a message longer than kMaxLineBytes is cut (the line says how long it was), and once the file
/// holds more than kMaxFileBytes it is renamed to "<file>.1" (replacing the one before) and a new file is
/// begun, so the two take at most about twice that. The file is opened only when it is a regular file (a
/// FIFO put in its place would block the game).
///
/// A capture, when set, takes the place of standard error: it is handed every line, whatever
/// SetEchoToStderr says, and decides itself what to print (the test programs keep each test's lines and
/// print them only when that test fails).
class Log
{
public:
    enum class Level
    {
        Info,
        Warning,
        Error,
    };

    /// Writes an information line.
    static void Info(std::string_view message) { Write(Level::Info, message); }
    /// Writes a warning line.
    static void Warning(std::string_view message) { Write(Level::Warning, message); }
    /// Writes an error line.
    static void Error(std::string_view message) { Write(Level::Error, message); }
    /// Receives one finished line (level prefix and newline included), under the log's lock: it must not
    /// log itself.
    using Capture = std::function<void(Level level, std::string_view line)>;

    /// Writes one line with a level prefix.
    static void Write(Level level, std::string_view message);

    /// Appends to this file from now on (its folder is created); an empty path stops file output.
    static void SetFile(const std::filesystem::path& file);
    /// The current log file (empty when none).
    static std::filesystem::path GetFile();
    /// Turns the standard-error copy on or off (on by default).
    static void SetEchoToStderr(bool echo);
    /// Hands every line to the capture from now on instead of standard error; an empty one restores
    /// standard error.
    static void SetCapture(Capture capture);

    /// The most recent messages (oldest first, at most kKeptLines), without the level prefix.
    static std::vector<std::string> GetRecentLines();
    /// True when a kept line contains the text.
    static bool Contains(std::string_view text);
    /// Forgets the kept lines.
    static void ClearRecentLines();
    /// Lines kept in memory.
    static constexpr std::size_t kKeptLines = 256;
    /// Longest message written whole, in bytes.
    static constexpr std::size_t kMaxLineBytes = 4096;
    /// Size of the log file at which it is begun anew (the old one kept as "<file>.1").
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
};

} // namespace pv

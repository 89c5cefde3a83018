#pragma once

// The settings store: 32-bit integers and texts under arbitrary text keys, kept in one file. Writes are
// atomic: the whole store goes to "<file>.tmp", is flushed to disk (fsync), then renamed over the file
// and the folder is synced, so a crash or kill at any point leaves either the old or the new file.
//
// File format (binary-safe, unambiguous for any key): a header line "PVSETTINGS 1", then one record per
// entry "<kind> <key length> <key bytes> <value>" where kind is 'i' (value: decimal int32) or 's' (value:
// "<length> <bytes>"), each record ending in '\n', then "END <entry count> <crc32 of everything before
// this line, hex>\n". A file that fails any check is moved aside to "<file>.corrupt-<n>" with a log line
// and the store starts empty; so is anything there that is not a regular file of at most kMaxFileBytes
// (a FIFO there would block the read for ever).
//
// When the file cannot be written (a read-only or missing data folder, a full disk) the store goes on from
// memory. The failure is logged once, and again only when writing works again or fails another way;
// IsWriteFailing() tells the game, which tells the player. Writes at the end of frames are then tried again
// only every kRetryFrames frames.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace pv
{

/// Key-value store of settings (one per engine, reached through Engine::GetSettings()).
class SettingsStore
{
public:
    /// A store kept in file (not read until Load).
    explicit SettingsStore(std::filesystem::path file);

    /// Reads the file; a missing file gives an empty store, a corrupt one is moved aside (logged).
    void Load();

    /// Largest settings file read or written.
    static constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;
    /// Frames between tries at the end of frames while writing fails.
    static constexpr int kRetryFrames = 60;

    /// Writes the store now if it changed since the last write; false when writing failed (logged when it
    /// is a new failure).
    bool Save();
    /// The engine's write at the end of a frame: Save() when there are changes, but while writing fails
    /// only every kRetryFrames calls.
    void SaveAtFrameEnd();
    /// True when there are changes not yet written.
    bool IsDirty() const { return m_dirty; }
    /// True while the last write failed (the store goes on from memory).
    bool IsWriteFailing() const { return !m_writeFailure.empty(); }

    /// The integer under key, or def when absent or holding text.
    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    /// Stores an integer under key (replacing any value).
    void SetInt(std::string_view key, std::int32_t value);
    /// The text under key, or def when absent or holding an integer.
    std::string GetString(std::string_view key, std::string_view def = "") const;
    /// Stores a text under key (replacing any value).
    void SetString(std::string_view key, std::string_view value);
    /// True when key holds a value of either kind.
    bool HasKey(std::string_view key) const;
    /// Removes key.
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();
    /// Number of keys.
    std::size_t GetCount() const { return m_values.size(); }

    /// The file the store is kept in.
    const std::filesystem::path& GetFile() const { return m_file; }

    /// Serialises values in the file format (exposed for tests and tools).
    static std::string
    Encode(const std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>>& values);
    /// Parses the file format; false when the text is not a complete, valid store.
    static bool Decode(std::string_view text,
                       std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>>& values);

private:
    using Value = std::variant<std::int32_t, std::string>;
    void MoveAside(std::string_view reason);
    /// Writes data to the file through the temporary file; "" on success, else what failed.
    std::string WriteFile(const std::string& data) const;
    /// Logs a failure when it differs from the one before; remembers it.
    void NoteWriteResult(const std::string& failure);

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    /// What the last write failed with ("" when it worked).
    std::string m_writeFailure;
    /// Frame-end calls left before the next try while writing fails.
    int m_retryCountdown = 0;
};

} // namespace pv

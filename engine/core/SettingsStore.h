#pragma once

// The settings store: 32-bit integers and texts under arbitrary text keys, kept in one file. Writes are
// atomic: the whole store goes to "<file>.tmp", is flushed to disk (fsync), then renamed over the file
// and the folder is synced, so a crash or kill at any point leaves either the old or the new file.
//
// File format (binary-safe, unambiguous for any key): a header line "PVSETTINGS 1", then one record per
// entry "<kind> <key length> <key bytes> <value>" where kind is 'i' (value: decimal int32) or 's' (value:
// "<length> <bytes>"), each record ending in '\n', then "END <entry count> <crc32 of everything before
// this line, hex>\n". A file that fails any check is moved aside to "<file>.corrupt-<n>" with a log line
// and the store starts empty.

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
    /// Writes the store now if it changed since the last write; false (logged) when writing failed.
    bool Save();
    /// True when there are changes not yet written.
    bool IsDirty() const { return m_dirty; }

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

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
};

} // namespace pv

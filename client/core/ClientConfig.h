#pragma once
// The client's configured values: the account server, the three fallback time sources, the music-credit page,
// the advertising identifiers, the game-service identifier and the limits of every server exchange. Read from
// a small "key = value" file (assets/client.conf), then from environment variables PV_<KEY> (upper case),
// then from command-line flags --<key>=<value> (with '-' or '_' in the key: RunFlags); a later source wins.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ClientConfig
{
public:
    /// Every key the file may hold, with its built-in default.
    struct Entry
    {
        std::string_view key;          ///< key in the file, e.g. "account_server"
        std::string_view defaultValue; ///< value when no source sets it
        std::string_view meaning;      ///< one line for the file's documentation
    };
    /// The known keys, in file order.
    static const std::vector<Entry>& Entries();

    /// Built-in defaults: everything points at the local account server of `make run`.
    ClientConfig();

    /// Reads "key = value" lines; '#' starts a comment line; blank lines are ignored. Unknown keys and lines
    /// without '=' are reported in Problems() and otherwise ignored.
    void ParseText(std::string_view text);
    /// Applies PV_<KEY> variables through getValue (std::getenv by default).
    void ApplyEnvironment(const std::function<const char*(const char*)>& getValue);
    void ApplyEnvironment();

    /// What a run's command line says of the configuration (the game's command line reads it).
    struct RunFlags
    {
        /// The file of --config PATH, read in place of client.conf.
        std::optional<std::filesystem::path> file;
        /// The --<key>=<value> flags: key and value, in the order they were read.
        std::vector<std::pair<std::string, std::string>> values;
    };

    /// The value of a key ("" for an unknown key).
    const std::string& Get(std::string_view key) const;
    /// Sets a known key; false (and a problem line) for an unknown key or an invalid value.
    bool Set(std::string_view key, std::string_view value);
    /// Lines describing what could not be used.
    const std::vector<std::string>& Problems() const { return m_problems; }

    /// The account server's base address, e.g. "http://127.0.0.1:8080", without a trailing '/'.
    const std::string& AccountServer() const { return Get("account_server"); }
    /// The eight advertising keywords (comma-separated in the file).
    std::vector<std::string> AdKeywords() const;

private:
    std::map<std::string, std::string, std::less<>> m_values;
    std::vector<std::string> m_problems;
};

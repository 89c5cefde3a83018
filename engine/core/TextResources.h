#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pv
{

/// Text resources by name from the assets folder. A name is a relative path with or without extension
/// ("pattern", "ForbiddenNames.xml", "texts/help"); without one, the first existing file among
/// .txt .csv .xml .json is taken. Names that would leave the assets folder (absolute paths, "..") are
/// refused with a log line.
class TextResources
{
public:
    /// Resources under the given assets folder.
    explicit TextResources(std::filesystem::path assetsDir) : m_assetsDir(std::move(assetsDir)) {}

    /// Largest resource read, in bytes (the shipped ones are far smaller).
    static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;

    /// The text of a resource, or nothing (logged) when it is missing, unreadable or larger than kMaxBytes.
    /// A UTF-8 byte-order mark at the start of the file is left out.
    std::optional<std::string> Load(std::string_view name) const;
    /// The file a name resolves to, or nothing.
    std::optional<std::filesystem::path> Resolve(std::string_view name) const;
    /// The assets folder.
    const std::filesystem::path& GetAssetsDir() const { return m_assetsDir; }

private:
    std::filesystem::path m_assetsDir;
};

} // namespace pv

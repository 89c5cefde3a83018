#pragma once
// The share sheet of the desktop: the picture and the texts are written to the "shared" folder of the data
// folder and the picture (or, without one, the text) is opened with the desktop's opener. Only pictures that
// lie inside the data folder are taken; any other path is refused with a log line.

#include "client/platform/desktop/DesktopFileOpener.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

/// What one share wrote.
struct DesktopShareResult
{
    std::filesystem::path text;                   ///< the texts of the share
    std::optional<std::filesystem::path> picture; ///< the copied picture, when one was attached
};

class DesktopShare
{
public:
    DesktopShare(std::filesystem::path dataDir, DesktopFileOpener& opener);

    /// Writes the share (see the file comment) named after unixTime and opens it. Nothing when the shared
    /// folder cannot be written.
    std::optional<DesktopShareResult> Share(const std::string& subject, const std::string& title,
                                            const std::string& text, const std::string& file,
                                            const std::string& chooserTitle, std::int64_t unixTime);

    /// The "shared" folder.
    std::filesystem::path Folder() const { return m_dataDir / "shared"; }

private:
    std::filesystem::path m_dataDir;
    DesktopFileOpener& m_opener;
};

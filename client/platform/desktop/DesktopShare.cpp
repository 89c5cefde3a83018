/*
 * Turns one share into files: an optional picture is checked and copied first, then a text file
 * naming that picture is written beside it, and one of the two goes to the opener. A picture that
 * cannot be used costs only a warning, whereas a text that cannot be written ends the share
 * without a result.
 */
#include "client/platform/desktop/DesktopShare.h"

#include "client/platform/desktop/DataFolderFiles.h"
#include "engine/core/Log.h"

#include <system_error>

namespace fs = std::filesystem;

DesktopShare::DesktopShare(fs::path dataDir, DesktopFileOpener& opener)
    : m_dataDir(std::move(dataDir)), m_opener(opener)
{
}

std::optional<DesktopShareResult> DesktopShare::Share(const std::string& subject, const std::string& title,
                                                      const std::string& text, const std::string& file,
                                                      const std::string& chooserTitle, std::int64_t unixTime)
{
    // An error here is not checked, since a folder that could not be made shows up when the text
    // is written.
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    DesktopShareResult result;
    std::string stem = "share-" + std::to_string(unixTime);
    if (!file.empty())
    {
        const auto inside = DataFolderFiles::ResolveInside(m_dataDir, file);
        if (!inside)
            pv::Log::Warning("share: picture outside the data folder refused: " + file);
        else if (!fs::is_regular_file(*inside, ec))
            pv::Log::Warning("share: no picture at " + inside->string());
        else
        {
            // The text takes the picture's name, so the pair stays together: "shots/win.png" gives
            // "win.png" and "win.txt". Sharing the same name again overwrites the earlier copy.
            stem = inside->stem().string();
            const fs::path copy = Folder() / inside->filename();
            if (fs::copy_file(*inside, copy, fs::copy_options::overwrite_existing, ec))
                result.picture = copy;
            else
                pv::Log::Warning("share: could not copy " + inside->string() + ": " + ec.message());
        }
    }
    result.text = Folder() / (stem + ".txt");
    const std::string body =
        "Share: " + chooserTitle + "\nSubject: " + subject + "\nTitle: " + title +
        "\nPicture: " + (result.picture ? result.picture->filename().string() : "(none)") + "\n\n" + text +
        "\n";
    if (!DataFolderFiles::WriteAtomically(result.text, body))
    {
        pv::Log::Warning("share: could not write " + result.text.string());
        return std::nullopt;
    }
    m_opener.Open(result.picture ? *result.picture : result.text);
    return result;
}

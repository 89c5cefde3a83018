/*
 * Turns a resource name into a file under the assets folder and reads its text. Load asks Resolve
 * for the path, and Resolve checks the name before it touches the disk. Failures in Load end in a
 * log line and an empty optional.
 */
#include "engine/core/TextResources.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include <system_error>

namespace pv
{

namespace
{
constexpr const char* kExtensions[] = {".txt", ".csv", ".xml", ".json"};
// Spreadsheets and some editors start UTF-8 files with it; it is no part of the text.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsSafeName(const std::filesystem::path& name)
{
    // Joining an absolute path with operator/ would drop m_assetsDir altogether, so such names are
    // refused first.
    if (name.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory())
    {
        return false;
    }
    // Any ".." part is refused, even in "a/../b", which would stay inside the folder.
    for (const auto& part : name)
    {
        if (part == "..")
        {
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<std::filesystem::path> TextResources::Resolve(std::string_view name) const
{
    const std::filesystem::path relative(name);
    if (!IsSafeName(relative))
    {
        Log::Warning("text resource name refused: " + std::string(name));
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path exact = m_assetsDir / relative;
    if (std::filesystem::is_regular_file(exact, ec))
    {
        return exact;
    }
    for (const char* extension : kExtensions)
    {
        std::filesystem::path candidate = exact;
        // The extension is appended, not swapped, so "notes.v2" is tried as "notes.v2.txt". The
        // order of the table decides when several candidates exist.
        candidate += extension;
        if (std::filesystem::is_regular_file(candidate, ec))
        {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TextResources::Load(std::string_view name) const
{
    const auto file = Resolve(name);
    if (!file)
    {
        Log::Warning("text resource not found: " + std::string(name));
        return std::nullopt;
    }
    RegularFile::Result read = RegularFile::Read(*file, kMaxBytes);
    if (!read.bytes)
    {
        Log::Warning("text resource unreadable: " + file->string() + ": " + read.problem);
        return std::nullopt;
    }
    std::string bytes = std::move(*read.bytes);
    if (bytes.starts_with(kUtf8ByteOrderMark))
    {
        bytes.erase(0, kUtf8ByteOrderMark.size());
    }
    return bytes;
}

} // namespace pv

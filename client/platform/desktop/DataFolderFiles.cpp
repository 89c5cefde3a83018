/*
 * Reads, replaces and sets aside small whole files, and decides whether a path lies within a root
 * folder. A write goes to a sibling file first and takes the real name only once its bytes are
 * flushed and synced, so a reader finds the old content or the new. Failures come back as nullopt
 * or false, except in KeepAside, which reports nothing.
 */
#include "client/platform/desktop/DataFolderFiles.h"

#include "engine/core/Paths.h"
#include "engine/core/RegularFile.h"

#include <cstdio>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace DataFolderFiles
{
std::optional<std::string> Read(const fs::path& file)
{
    return pv::RegularFile::Read(file, kMaxReadBytes).bytes;
}

bool WriteAtomically(const fs::path& file, std::string_view content)
{
    std::error_code ec;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out)
            return false;
        // A short write, flush or sync ends the chain, and fclose is checked as well, so the
        // rename below never publishes a partial file.
        const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size() &&
                             std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed)
        {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec)
    {
        fs::remove(temporary, ec);
        return false;
    }
    pv::Paths::PersistDataDir(); // in a web page the data folder lives on in IndexedDB
    return true;
}

void KeepAside(const fs::path& file)
{
    std::error_code ec;
    fs::rename(file, file.string() + ".bad", ec);
}

std::optional<fs::path> ResolveInside(const fs::path& root, const fs::path& candidate)
{
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec)
        return std::nullopt;
    const fs::path full = fs::weakly_canonical(candidate.is_absolute() ? candidate : base / candidate, ec);
    if (ec)
        return std::nullopt;
    auto b = base.begin();
    auto f = full.begin();
    // Compares whole path components, not characters: with root /data, /data/a passes, while
    // /database and /data/../etc (resolved to /etc) are refused.
    for (; b != base.end(); ++b, ++f)
    {
        if (b->empty() && std::next(b) == base.end())
            break; // a trailing separator of the root
        if (f == full.end() || *b != *f)
            return std::nullopt;
    }
    return full;
}
} // namespace DataFolderFiles

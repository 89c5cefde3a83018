/*
 * Answers a GET from a folder on disk. Serve has Resolve turn the URL path into a canonical file
 * or a refusal status, reads the file whole, and picks the headers by extension. For compressible
 * types and willing clients it swaps the body for the gzip copy from Compressed. Those copies live
 * in a map guarded by m_cacheMutex, with m_cacheBytes kept equal to the sum of their sizes; plain
 * content is read from disk for every request.
 */
#include "server/http/StaticFiles.h"

#include "server/http/Gzip.h"
#include "server/http/PercentCoding.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace pv::server
{
namespace
{
struct TypeEntry
{
    std::string_view extension;
    std::string_view type;
    bool compressible;
};

constexpr std::array<TypeEntry, 20> kTypes = {{
    {".html", "text/html; charset=utf-8", true},
    {".htm", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".css", "text/css; charset=utf-8", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".csv", "text/csv; charset=utf-8", true},
    {".xml", "application/xml", true},
    {".svg", "image/svg+xml", true},
    {".ico", "image/x-icon", true},
    {".ttf", "font/ttf", true},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".gif", "image/gif", false},
    {".woff2", "font/woff2", false},
}};

const TypeEntry* FindType(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    // Lower-cases ASCII letters whatever the locale, so ".PNG" finds ".png".
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    for (const TypeEntry& entry : kTypes)
        if (entry.extension == extension)
            return &entry;
    return nullptr;
}

/// True when path lies inside root (both canonical).
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // Compares whole path components, because a plain text prefix test would take "/srv/web2" to
    // be inside "/srv/web".
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p)
            return false;
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file sets the fail state of content, not the bad state of in, so it still yields an
    // empty string.
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}

/// "0", "0.0", "0.000": a weight that refuses the coding.
bool IsZeroWeight(std::string_view weight)
{
    // Cuts the weight at its first delimiter. "0.5" is then no zero weight, since its 5 is neither
    // a zero nor a dot.
    weight = weight.substr(0, weight.find_first_of(" \t;,"));
    return !weight.empty() && weight.front() == '0' &&
           weight.find_first_not_of("0.") == std::string_view::npos;
}

HttpReply Refusal(int status)
{
    HttpReply reply;
    reply.status = status;
    reply.headers.Set("Content-Type", "text/plain; charset=utf-8");
    reply.body = status == 404 ? "not found\n" : "bad path\n";
    reply.note = status == 404 ? "no such file" : "bad path";
    return reply;
}
} // namespace

StaticFiles::StaticFiles(const std::filesystem::path& root)
{
    std::error_code error;
    // IsInside compares this root with canonical file paths, so it must be canonical too; a
    // symbolic link left in it would make the files below look outside.
    m_root = std::filesystem::canonical(root, error);
    if (error || !std::filesystem::is_directory(m_root))
        throw std::invalid_argument("--static-dir: " + root.string() + " is not a folder");
}

std::string_view StaticFiles::ContentType(const std::filesystem::path& file)
{
    const TypeEntry* entry = FindType(file);
    return entry ? entry->type : "application/octet-stream";
}

bool StaticFiles::AcceptsGzip(std::string_view acceptEncoding)
{
    while (!acceptEncoding.empty())
    {
        const std::size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        std::string_view coding = item.substr(0, semicolon);
        while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
            coding.remove_prefix(1);
        while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
            coding.remove_suffix(1);
        // In "br, gzip;q=0.5" the first item is skipped here, and the second returns true because
        // its weight is not zero.
        if (!HttpHeaders::SameName(coding, "gzip") && coding != "*")
            continue;
        if (semicolon == std::string_view::npos)
            return true;
        const std::string_view parameters = item.substr(semicolon + 1);
        const std::size_t q = parameters.find("q=");
        return q == std::string_view::npos || !IsZeroWeight(parameters.substr(q + 2));
    }
    return false;
}

std::filesystem::path StaticFiles::Resolve(std::string_view rawPath, int& status) const
{
    // The status is set ahead of the checks it belongs to: 400 while the path text is examined,
    // 404 once the disk is consulted, 200 at the end.
    status = 400;
    const auto decoded = PercentCoding::Decode(rawPath, false);
    // These tests look at the decoded text, so "%5C" and "%00" are caught as well. The explicit
    // length 2 keeps the NUL in the searched set.
    if (!decoded || decoded->empty() || decoded->front() != '/' ||
        decoded->find_first_of(std::string_view("\\\0", 2)) != std::string::npos)
        return {};
    std::filesystem::path relative;
    std::string_view rest(*decoded);
    while (!rest.empty())
    {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Repeated slashes collapse, and "/" alone leaves relative empty, which names the root
        // folder itself.
        if (segment.empty())
            continue;
        // Decoding came first, so "%2e%2e" arrives here as ".." and "%2F" has already acted as a
        // separator.
        if (segment.front() == '.')
            return {};
        relative /= std::string(segment);
    }
    status = 404;
    std::error_code error;
    // Resolves symbolic links and fails when the file is missing, so the IsInside test below
    // judges the real target.
    std::filesystem::path file = std::filesystem::canonical(m_root / relative, error);
    // The index file is resolved again because it may itself be a link leading out of the root. A
    // folder without one sets error and ends as 404.
    if (!error && std::filesystem::is_directory(file))
        file = std::filesystem::canonical(file / "index.html", error);
    if (error || !IsInside(m_root, file) || !std::filesystem::is_regular_file(file))
        return {};
    status = 200;
    return file;
}

std::shared_ptr<const std::string> StaticFiles::Compressed(const std::filesystem::path& file,
                                                           const std::string& content) const
{
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    {
        std::lock_guard lock(m_cacheMutex);
        const auto it = m_cache.find(file);
        // An entry counts only if both time and size still match the file; if the time could not
        // be read, the content is compressed anew.
        if (it != m_cache.end() && !error && it->second.modified == modified &&
            it->second.size == content.size())
            return it->second.bytes;
    }
    // Compression runs without the lock so that other requests are not held up. Two threads may
    // therefore compress the same file at once.
    auto bytes = std::make_shared<const std::string>(Gzip::Compress(content, 6));
    std::lock_guard lock(m_cacheMutex);
    // Replaces a stale entry or one another thread has just stored. Its size must be subtracted
    // before the erase, or m_cacheBytes would drift upwards.
    if (const auto it = m_cache.find(file); it != m_cache.end())
    {
        m_cacheBytes -= it->second.bytes->size();
        m_cache.erase(it);
    }
    if (m_cacheBytes + bytes->size() > kCacheLimitBytes)
    {
        m_cache.clear(); // a web build is a handful of files: start over rather than track use
        m_cacheBytes = 0;
    }
    // Without a modification time a later lookup could not check the entry, and a result above the
    // limit cannot fit even in an empty cache. Both are returned without being kept.
    if (!error && bytes->size() <= kCacheLimitBytes)
    {
        m_cache[file] = CachedGzip{modified, content.size(), bytes};
        m_cacheBytes += bytes->size();
    }
    return bytes;
}

HttpReply StaticFiles::Serve(std::string_view rawPath, bool acceptsGzip) const
{
    int status = 0;
    const std::filesystem::path file = Resolve(rawPath, status);
    if (status != 200)
        return Refusal(status);
    auto content = ReadFile(file);
    // The file can vanish or be unreadable even though Resolve found it.
    if (!content)
        return Refusal(404);
    const TypeEntry* type = FindType(file);
    HttpReply reply;
    reply.command = "static";
    reply.headers.Set("Content-Type", std::string(ContentType(file)));
    reply.headers.Set("Cache-Control", "no-cache");
    if (type && type->compressible)
    {
        // Set on the plain reply too, so that a shared cache keeps the two forms apart and does
        // not hand gzip to a client that did not ask for it.
        reply.headers.Set("Vary", "Accept-Encoding");
        if (acceptsGzip)
        {
            reply.headers.Set("Content-Encoding", "gzip");
            // The body is a copy, since the cached bytes are const and shared with other requests.
            reply.body = *Compressed(file, *content);
            return reply;
        }
    }
    reply.body = std::move(*content);
    return reply;
}

} // namespace pv::server

#pragma once

#include "server/http/HttpReply.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pv::server
{

/// Serves the files of one folder (the web build of the game) over GET. A request path is percent-decoded
/// and must stay inside the folder: segments that begin with a dot (".", "..", hidden files), backslashes,
/// NUL bytes and symbolic links leading out are refused. A folder serves its index.html. Compressible types
/// are sent gzip-compressed to clients that accept it; the compressed form is kept in memory until the file
/// changes. Thread-safe.
class StaticFiles
{
public:
    /// root must be an existing folder; throws std::invalid_argument otherwise.
    explicit StaticFiles(const std::filesystem::path& root);

    /// The reply for a GET of rawPath (percent-encoded, without query): 200 with the file, 400 for a path
    /// that could leave the folder or is malformed, 404 when there is no such file.
    HttpReply Serve(std::string_view rawPath, bool acceptsGzip) const;

    /// Media type by file name extension (application/octet-stream when unknown).
    static std::string_view ContentType(const std::filesystem::path& file);
    /// Whether an Accept-Encoding value admits gzip (a q of 0 refuses it).
    static bool AcceptsGzip(std::string_view acceptEncoding);

    static constexpr std::size_t kCacheLimitBytes = 256u << 20; ///< compressed bytes kept at most

private:
    struct CachedGzip
    {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_ptr<const std::string> bytes;
    };

    /// The file a path names inside the folder, or empty with the status to answer.
    std::filesystem::path Resolve(std::string_view rawPath, int& status) const;
    std::shared_ptr<const std::string> Compressed(const std::filesystem::path& file,
                                                  const std::string& content) const;

    std::filesystem::path m_root;
    mutable std::mutex m_cacheMutex;
    mutable std::map<std::filesystem::path, CachedGzip> m_cache;
    mutable std::size_t m_cacheBytes = 0;
};

} // namespace pv::server

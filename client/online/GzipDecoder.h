#pragma once
// Decompression of gzip (RFC 1952) bodies with zlib.

#include <optional>
#include <string>
#include <string_view>

/// Decodes whole gzip members at once, with no limit; concatenated members are joined as RFC 1952 allows.
/// Replies from the network go through GzipInflater instead, which is bounded.
class GzipDecoder
{
public:
    /// Returns the decompressed bytes, or none when the input is not complete, valid gzip data
    /// (raw deflate, zlib streams and plain text are refused). An empty input is refused too.
    static std::optional<std::string> Decompress(std::string_view compressed);

    /// Compresses bytes as one gzip member (level 6). Used by tests and the account server's peers.
    static std::string Compress(std::string_view plain);
};

#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pv::server
{

/// Raw deflate output that ends on a byte boundary, with the CRC-32 and length of its input. Segments made
/// with last=false can be cached and joined in front of a final segment into one gzip member, so a reply
/// whose large part is shared by many requests is compressed only once.
struct DeflateSegment
{
    std::string bytes;         ///< raw deflate data (no header)
    unsigned long crc = 0;     ///< CRC-32 of the uncompressed input
    std::size_t inputSize = 0; ///< uncompressed size in bytes
};

/// gzip (RFC 1952) compression and decompression over zlib.
class Gzip
{
public:
    /// One complete gzip member of data.
    static std::string Compress(std::string_view data, int level = 1);
    /// Compresses data as a raw deflate segment; last=true closes the stream (final block).
    static DeflateSegment Deflate(std::string_view data, bool last, int level = 1);
    /// Joins segments (all but the last made with last=false) into one gzip member.
    static std::string Join(std::span<const DeflateSegment* const> segments);
    /// Decompresses every member of a gzip stream; empty when the data is not valid gzip or would exceed
    /// maxOutput bytes.
    static std::optional<std::string> Decompress(std::string_view data, std::size_t maxOutput = 64u << 20);
};

} // namespace pv::server

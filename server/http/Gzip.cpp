/*
 * Builds gzip members out of separately compressed raw deflate segments, and unpacks gzip under an
 * output cap. Deflate records the CRC and length of its input beside the bytes, and Join uses
 * these to write one trailer for all segments; Compress is the case of a single final segment. The
 * compressor state is kept per thread and needs no lock, while Decompress sets up and frees a
 * stream on each call.
 */
#include "server/http/Gzip.h"

#include <stdexcept>
#include <zlib.h>

namespace pv::server
{
namespace
{
// zlib takes a negative window size as raw deflate without header or trailer; Join adds its own.
constexpr int kRawDeflateBits = -15;
// Adding 32 lets inflate detect the header format itself.
constexpr int kGzipAutoBits = 15 + 32;

/// A raw deflate stream kept per thread and reset between uses: setting one up allocates and clears a few
/// hundred kilobytes, far more than compressing a short reply costs.
class ThreadDeflater
{
public:
    ~ThreadDeflater()
    {
        // zlib levels start at -1, so -2 can mark that no stream is set up.
        if (m_level >= -1)
            deflateEnd(&m_stream);
    }

    z_stream& Get(int level)
    {
        if (m_level == level && deflateReset(&m_stream) == Z_OK)
            return m_stream;
        if (m_level >= -1)
            deflateEnd(&m_stream);
        m_stream = z_stream{};
        // Cleared before deflateInit2, so that after a failure neither the next Get nor the
        // destructor ends a stream that was never set up.
        m_level = -2;
        if (deflateInit2(&m_stream, level, Z_DEFLATED, kRawDeflateBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
        m_level = level;
        return m_stream;
    }

private:
    z_stream m_stream{};
    int m_level = -2; // none
};

void AppendLittleEndian32(std::string& out, unsigned long value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
} // namespace

DeflateSegment Gzip::Deflate(std::string_view data, bool last, int level)
{
    thread_local ThreadDeflater deflater;
    z_stream& zs = deflater.Get(level);
    DeflateSegment segment;
    // Room for a single deflate call to take the whole input; the extra bytes leave space for the
    // marker a sync flush appends.
    segment.bytes.resize(deflateBound(&zs, data.size()) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(segment.bytes.data());
    zs.avail_out = static_cast<uInt>(segment.bytes.size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    // The two modes report success differently: finishing must reach Z_STREAM_END, while a flush
    // returns Z_OK and must have taken all input.
    const bool ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0);
    segment.bytes.resize(segment.bytes.size() - zs.avail_out);
    if (!ok)
        throw std::runtime_error("deflate failed");
    segment.crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uInt>(data.size()));
    segment.inputSize = data.size();
    return segment;
}

std::string Gzip::Join(std::span<const DeflateSegment* const> segments)
{
    static constexpr unsigned char kHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
    // The 8 bytes are the trailer: CRC and length, four bytes each.
    std::size_t total = sizeof kHeader + 8;
    for (const DeflateSegment* s : segments)
        total += s->bytes.size();
    std::string out;
    out.reserve(total);
    out.append(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
    unsigned long crc = crc32(0L, Z_NULL, 0);
    std::size_t size = 0;
    for (const DeflateSegment* s : segments)
    {
        out += s->bytes;
        // Derives the CRC of the joined text from the two CRCs and the second length, without
        // reading the data again. The order must match that of the bytes.
        crc = crc32_combine(crc, s->crc, static_cast<z_off_t>(s->inputSize));
        size += s->inputSize;
    }
    AppendLittleEndian32(out, crc);
    // gzip stores the length modulo 2^32.
    AppendLittleEndian32(out, static_cast<unsigned long>(size & 0xFFFFFFFFu));
    return out;
}

std::string Gzip::Compress(std::string_view data, int level)
{
    const DeflateSegment segment = Deflate(data, true, level);
    const DeflateSegment* parts[] = {&segment};
    return Join(parts);
}

std::optional<std::string> Gzip::Decompress(std::string_view data, std::size_t maxOutput)
{
    if (data.empty())
        return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, kGzipAutoBits) != Z_OK)
        return std::nullopt;
    std::string out;
    char buffer[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    bool ok = true;
    while (true)
    {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
        // Tested after each buffer, so the output passes the limit by at most one buffer before
        // the loop gives up.
        if (out.size() > maxOutput)
        {
            ok = false;
            break;
        }
        if (rc == Z_STREAM_END)
        {
            if (zs.avail_in == 0)
                break;
            inflateReset(&zs); // another member follows
            continue;
        }
        if (rc != Z_OK)
        {
            ok = false;
            break;
        }
        // Spare output space means inflate had nothing more to give, yet no end was seen. A full
        // buffer may hide pending output, so the loop goes round again.
        if (zs.avail_in == 0 && zs.avail_out != 0)
        {
            ok = false; // truncated
            break;
        }
    }
    inflateEnd(&zs);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace pv::server

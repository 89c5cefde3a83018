#include "client/online/GzipDecoder.h"

#include <zlib.h>

#include <array>

namespace
{
constexpr int kGzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper only
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;
} // namespace

std::optional<std::string> GzipDecoder::Decompress(std::string_view compressed)
{
    if (compressed.size() < 18 || static_cast<unsigned char>(compressed[0]) != kGzipMagic0 ||
        static_cast<unsigned char>(compressed[1]) != kGzipMagic1)
    {
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    {
        return std::nullopt;
    }
    std::string out;
    std::array<char, 16384> buffer{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int rc = Z_OK;
    while (true)
    {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
        {
            break;
        }
        out.append(buffer.data(), buffer.size() - stream.avail_out);
        if (rc == Z_STREAM_END)
        {
            if (stream.avail_in == 0)
            {
                break;
            }
            // Another member follows: it must be gzip as well.
            if (stream.avail_in < 2 || stream.next_in[0] != kGzipMagic0 || stream.next_in[1] != kGzipMagic1 ||
                inflateReset(&stream) != Z_OK)
            {
                rc = Z_DATA_ERROR;
                break;
            }
        }
        else if (stream.avail_in == 0 && stream.avail_out != 0)
        {
            rc = Z_BUF_ERROR; // truncated input
            break;
        }
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
    {
        return std::nullopt;
    }
    return out;
}

std::string GzipDecoder::Compress(std::string_view plain)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    out.resize(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

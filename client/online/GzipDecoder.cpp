/*
 * Turns gzip data into plain bytes and back, each in one blocking call. Decompress steps a
 * GzipInflater until it leaves Running, while Compress sizes its buffer for zlib's worst case so
 * that a single deflate call can finish.
 */
#include "client/online/GzipDecoder.h"

#include "client/online/GzipInflater.h"

#include <zlib.h>

#include <limits>

namespace
{
constexpr int kGzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper only
constexpr std::size_t kChunkBytes = 1 << 20;
} // namespace

std::optional<std::string> GzipDecoder::Decompress(std::string_view compressed)
{
    // Half the range stands for no limit: Step adds 1 to the cap, which would wrap to 0 at the
    // full maximum.
    GzipInflater inflater(compressed, std::numeric_limits<std::size_t>::max() / 2);
    while (inflater.Step(kChunkBytes) == GzipInflater::EState::Running)
    {
    }
    if (inflater.GetState() != GzipInflater::EState::Done)
    {
        return std::nullopt;
    }
    return inflater.TakeText();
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
    // Cuts the worst-case size down to what deflate wrote.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

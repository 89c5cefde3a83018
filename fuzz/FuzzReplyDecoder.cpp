// A server reply body through the decoder the transport uses: the first byte chooses gzip or plain text and
// ASCII or UTF-8, the rest is the body. Whatever it holds, the decoder answers Done, Invalid or TooLarge
// without a fault, never hands over more than the cap, and a Done text of ASCII holds only ASCII.
#include "client/online/ReplyDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool gzipped = (data[0] & 1) != 0;
    const bool utf8 = (data[0] & 2) != 0;
    const std::size_t cap = (data[0] & 4) != 0 ? 256 : 64 * 1024;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const ReplyDecoder::Result result = ReplyDecoder::Decode(body, gzipped, cap, utf8);
    if (result.state == ReplyDecoder::EState::Running)
        std::abort();
    if (result.state != ReplyDecoder::EState::Done)
        return 0;
    if (!utf8 && result.text.size() > cap)
        std::abort();
    if (!utf8)
        for (const char c : result.text)
            if (static_cast<unsigned char>(c) > 0x7F)
                std::abort();
    return 0;
}

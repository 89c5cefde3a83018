#include "client/online/GzipInflater.h"

#include <algorithm>

namespace
{
constexpr int kGzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper only
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;
constexpr std::size_t kSmallestMember = 18; // header, empty deflate block, trailer

bool StartsAMember(const Bytef* data, std::size_t size)
{
    return size >= 2 && data[0] == kGzipMagic0 && data[1] == kGzipMagic1;
}
} // namespace

GzipInflater::GzipInflater(std::string_view compressed, std::size_t maxBytes) : m_maxBytes(maxBytes)
{
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    m_inputLeft = compressed.size();
    if (compressed.size() < kSmallestMember || !StartsAMember(m_stream.next_in, m_inputLeft) ||
        inflateInit2(&m_stream, kGzipWindowBits) != Z_OK)
    {
        m_state = EState::Invalid;
        return;
    }
    m_open = true;
}

GzipInflater::~GzipInflater()
{
    if (m_open)
    {
        inflateEnd(&m_stream);
    }
}

GzipInflater::EState GzipInflater::Finish(EState state)
{
    m_state = state;
    if (m_open)
    {
        inflateEnd(&m_stream);
        m_open = false;
    }
    if (state != EState::Done)
    {
        m_text.clear();
        m_text.shrink_to_fit();
    }
    return state;
}

GzipInflater::EState GzipInflater::Step(std::size_t budget)
{
    if (m_state != EState::Running)
    {
        return m_state;
    }
    budget = std::max<std::size_t>(budget, 1);
    // One byte past the cap tells a text of exactly the cap from a longer one.
    const std::size_t chunk = std::min(budget, m_maxBytes + 1 - m_text.size());
    const std::size_t before = m_text.size();
    m_text.resize(before + chunk);
    m_stream.next_out = reinterpret_cast<Bytef*>(m_text.data() + before);
    m_stream.avail_out = static_cast<uInt>(chunk);
    const std::size_t window = std::min(budget, m_inputLeft);
    m_stream.avail_in = static_cast<uInt>(window);
    int rc = Z_OK;
    while (m_stream.avail_out > 0)
    {
        rc = inflate(&m_stream, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR)
        {
            rc = Z_OK; // no progress: the input is used up
            break;
        }
        if (rc == Z_OK)
        {
            if (m_stream.avail_in == 0)
            {
                break; // this step's input is used up; what it holds has been written
            }
            continue;
        }
        if (rc != Z_STREAM_END)
        {
            break;
        }
        const std::size_t left = m_inputLeft - (window - m_stream.avail_in);
        if (left == 0)
        {
            break;
        }
        // Another member follows: it must be gzip as well.
        if (!StartsAMember(m_stream.next_in, left) || inflateReset(&m_stream) != Z_OK)
        {
            rc = Z_DATA_ERROR;
            break;
        }
        rc = Z_OK;
        if (m_stream.avail_in == 0)
        {
            break;
        }
    }
    m_inputLeft -= window - m_stream.avail_in;
    m_text.resize(m_text.size() - m_stream.avail_out);
    if (m_text.size() > m_maxBytes)
    {
        return Finish(EState::TooLarge);
    }
    if (rc == Z_STREAM_END && m_inputLeft == 0)
    {
        return Finish(EState::Done);
    }
    if (rc != Z_OK || (m_inputLeft == 0 && m_stream.avail_out > 0))
    {
        return Finish(EState::Invalid); // bad data, or the input ended inside a member
    }
    return m_state;
}

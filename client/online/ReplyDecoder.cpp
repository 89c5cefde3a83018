#include "client/online/ReplyDecoder.h"

#include "client/online/GzipInflater.h"
#include "client/tables/UnicodeText.h"
#include "engine/core/BackgroundWorker.h"

#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
/// Bytes a worker inflates per step (the step size only bounds zlib's calls, not a frame).
constexpr std::size_t kWorkerStepBytes = 1 << 20;

std::string DecodeUtf8(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();)
    {
        // DecodeUtf8 moves pos past what it read, which is why the loop header has no step.
        UnicodeText::AppendUtf8(text, UnicodeText::DecodeUtf8(bytes, pos));
    }
    return text;
}

void ReplaceNonAscii(std::string& text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }, '?');
}

bool OpensAContainer(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '[' || text[first] == '{');
}
} // namespace

ReplyDecoder::Result ReplyDecoder::Decode(const std::string& body, bool gzipped, std::size_t maxBytes,
                                          bool bDecode)
{
    Result result;
    if (gzipped)
    {
        GzipInflater inflater(body, maxBytes);
        while (inflater.Step(kWorkerStepBytes) == GzipInflater::EState::Running)
        {
        }
        switch (inflater.GetState())
        {
        case GzipInflater::EState::Done:
            result.text = inflater.TakeText();
            break;
        case GzipInflater::EState::TooLarge:
            result.state = EState::TooLarge;
            return result;
        default:
            result.state = EState::Invalid;
            return result;
        }
    }
    else if (body.size() > maxBytes)
    {
        result.state = EState::TooLarge;
        return result;
    }
    else
    {
        result.text = body;
    }
    if (bDecode)
    {
        result.text = DecodeUtf8(result.text);
    }
    else
    {
        ReplaceNonAscii(result.text);
    }
    // Parsing inside Decode means that a big reply handled by the worker has its document built
    // there too, not in the frame.
    if (result.text.size() > kInFrameBytes && OpensAContainer(result.text))
    {
        result.document = ReplyReader::ParseDocument(result.text);
    }
    result.state = EState::Done;
    return result;
}

void ReplyDecoder::ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // The allocator keeps what a large document freed in the worker's arena for later use; a reply of a
    // few megabytes would then stay in the process's memory for good.
    malloc_trim(0);
#endif
}

ReplyDecoder::ReplyDecoder(std::string body, bool gzipped, std::size_t maxBytes, bool bDecode)
{
    // Small replies first try in the frame, bounded to kInFrameBytes; one that inflates past that goes to
    // the worker with the real cap.
    if (body.size() <= kInFrameBytes)
    {
        m_result = Decode(body, gzipped, std::min(maxBytes, kInFrameBytes), bDecode);
        // TooLarge is final only when maxBytes itself was the cap applied; otherwise the body, not
        // yet moved from, is decoded again by the worker.
        if (m_result.state != EState::TooLarge || maxBytes <= kInFrameBytes)
        {
            return;
        }
        // Drops the TooLarge of the small try, which GetState would otherwise report while the
        // worker runs.
        m_result = {};
    }
    m_work = pv::BackgroundWorker::Shared().Post([body = std::move(body), gzipped, maxBytes, bDecode]
                                                 { return Decode(body, gzipped, maxBytes, bDecode); });
}

ReplyDecoder::EState ReplyDecoder::GetState()
{
    if (m_work.valid() && pv::BackgroundWorker::IsDone(m_work))
    {
        // get() leaves the future invalid, so later calls skip this branch and return the stored
        // state.
        m_result = m_work.get();
    }
    return m_result.state;
}

void ReplyDecoder::Release()
{
    if (m_result.text.size() <= kInFrameBytes && !m_result.document)
    {
        m_result = {};
        return;
    }
    m_release = pv::BackgroundWorker::Shared().Post(
        [result = std::move(m_result)]() mutable
        {
            result = {};
            ReturnFreedMemory();
        });
    m_result = {};
}

bool ReplyDecoder::IsReleased() const
{
    return !m_release.valid() || pv::BackgroundWorker::IsDone(m_release);
}

#pragma once
// Turns a reply body into its handler's text: inflated within the cap, read as ASCII or as UTF-8, and, for
// a large JSON reply, parsed into its document ahead of the handler (ReplyReader::Prepared hands it over).
// A reply that stays small is decoded in the frame. Anything that inflates past kInFrameBytes is decoded
// on the shared background worker, which later frees it too: inflating megabytes, parsing a hundred
// thousand records and freeing them each take tens of milliseconds, and no frame may wait for that. Builds
// without threads do all of it on the main thread. Destruction never waits: work still queued or running
// finishes on the worker and its result is dropped there.

#include "client/online/ReplyReader.h"

#include <cstddef>
#include <future>
#include <optional>
#include <string>

class ReplyDecoder
{
public:
    enum class EState
    {
        Running,  ///< a worker is at it: ask again next frame
        Done,     ///< GetText holds the text
        Invalid,  ///< not complete, valid gzip data
        TooLarge, ///< would inflate to more than the cap
    };

    /// Texts up to this size are decoded, and handed over, inside a frame (well under a millisecond).
    static constexpr std::size_t kInFrameBytes = 64 * 1024;

    /// Decodes `body`, gzip data when `gzipped` (else the text itself), into at most `maxBytes` bytes of
    /// text, read as UTF-8 when `bDecode` (each invalid sequence becomes U+FFFD), else as ASCII (bytes
    /// outside it become '?').
    ReplyDecoder(std::string body, bool gzipped, std::size_t maxBytes, bool bDecode);

    /// The state now; Running until the worker, if any, has finished.
    EState GetState();
    /// The text (once Done).
    const std::string& GetText() const { return m_result.text; }
    /// The document of a large JSON reply, parsed ahead (once Done): none when the reply was not parsed
    /// ahead; an empty reader when it was and is no JSON container.
    const std::optional<std::optional<ReplyReader>>& GetDocument() const { return m_result.document; }
    /// Lets go of the text and the document; a large one is freed on a worker thread, and the memory it held
    /// goes back to the system.
    void Release();
    /// True once what Release let go of is freed.
    bool IsReleased() const;

    /// The work itself, as the worker runs it: inflate, read and parse a large JSON text.
    struct Result
    {
        EState state = EState::Running;
        std::string text;
        std::optional<std::optional<ReplyReader>> document;
    };
    static Result Decode(const std::string& body, bool gzipped, std::size_t maxBytes, bool bDecode);
    /// Hands the memory freed after a large reply back to the system (where the allocator can).
    static void ReturnFreedMemory();

private:
    std::future<Result> m_work;
    std::future<void> m_release;
    Result m_result;
};

#pragma once
// Incremental decompression of one gzip (RFC 1952) body with zlib: each Step reads and produces at most a
// given number of bytes, so the work comes in bounded pieces, and the output never grows past a
// cap, so a reply that inflates without end (a "gzip bomb") is stopped at it. Accepts what GzipDecoder
// accepts: complete gzip members, several joined.

#include <zlib.h>

#include <cstddef>
#include <string>
#include <string_view>

class GzipInflater
{
public:
    enum class EState
    {
        Running,  ///< more to do: call Step again
        Done,     ///< GetText holds the whole text
        Invalid,  ///< not complete, valid gzip data
        TooLarge, ///< would inflate to more than the cap
    };

    /// Inflates `compressed`, which must outlive the inflater, into at most `maxBytes` bytes.
    GzipInflater(std::string_view compressed, std::size_t maxBytes);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    /// Reads at most `budget` more bytes of input and produces at most `budget` more bytes of text (at
    /// least 1 of each). Returns the state after the step.
    EState Step(std::size_t budget);
    EState GetState() const { return m_state; }
    /// Compressed bytes not read yet.
    std::size_t GetInputLeft() const { return m_inputLeft; }
    /// The text inflated so far.
    const std::string& GetText() const { return m_text; }
    /// Moves the text out (once Done).
    std::string TakeText() { return std::move(m_text); }

private:
    EState Finish(EState state);

    z_stream m_stream{};
    std::size_t m_inputLeft = 0;
    bool m_open = false;
    std::size_t m_maxBytes;
    std::string m_text;
    EState m_state = EState::Running;
};

/*
 * Compiles a pattern with PCRE2 once and then uses it to test, split or replace text. Split and
 * Replace both walk the list that Matches builds and copy the text between the matches; IsMatch
 * runs a single search of its own. m_code is set only after a successful compile, so with an
 * invalid pattern Split returns the whole text as one piece and Replace an unchanged copy.
 */
#include "client/core/Regex.h"

// pcre2.h needs this before it is included; 8 makes the plain names, such as pcre2_compile, stand
// for the byte-string functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

struct Regex::Code
{
    pcre2_code* code = nullptr;
    ~Code()
    {
        if (code)
            pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern) : Regex(pattern, Options{}) {}

Regex::Regex(std::string_view pattern, Options options) : m_holder(std::make_unique<Code>())
{
    // MATCH_INVALID_UTF lets a search go through text with broken UTF-8 instead of failing; UCP
    // makes classes such as \w and \d use Unicode properties.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options.dotAll)
        flags |= PCRE2_DOTALL;
    if (options.ignoreCase)
        flags |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    m_holder->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                                   &errorCode, &errorOffset, nullptr);
    if (!m_holder->code)
    {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof(buffer));
        m_error =
            std::string(reinterpret_cast<const char*>(buffer)) + " at offset " + std::to_string(errorOffset);
        return;
    }
    // Compile to machine code where the library supports it; matching falls back to the interpreter
    // otherwise.
    pcre2_jit_compile(m_holder->code, PCRE2_JIT_COMPLETE);
    m_code = m_holder->code;
}

// Defaulted here, not in the header, because unique_ptr needs the full Code type to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::vector<Regex::Match> Regex::Matches(std::string_view text) const
{
    std::vector<Match> result;
    if (!m_code)
        return result;
    auto* code = static_cast<pcre2_code*>(m_code);
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t start = 0;
    uint32_t matchFlags = 0;
    // "<=" permits a search at the very end, where an empty match can still occur. With x* on
    // "axb" the result is {0,0}, {1,2}, {2,2}, {3,3}.
    while (start <= text.size())
    {
        const int rc = pcre2_match(code, subject, text.size(), start, matchFlags, data.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
        {
            if (matchFlags == 0)
                break;
            // The empty match at `start` was refused; step over one character and search on.
            ++start;
            // UTF-8 continuation bytes have the form 10xxxxxx; skipping them keeps start on a
            // character boundary, as UTF mode requires.
            while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                ++start;
            matchFlags = 0;
            continue;
        }
        if (rc < 0)
            break; // a UTF error or resource limit: no further matches
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        result.push_back({ov[0], ov[1]});
        start = ov[1];
        // After an empty match, look for a non-empty one at the same place before moving on.
        matchFlags = (ov[0] == ov[1]) ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    return result;
}

bool Regex::IsMatch(std::string_view text) const
{
    if (!m_code)
        return false;
    auto* code = static_cast<pcre2_code*>(m_code);
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
    // No match and errors are both negative codes, so either gives false.
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(),
                       nullptr) >= 0;
}

std::vector<std::string> Regex::Split(std::string_view text) const
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (const Match& m : Matches(text))
    {
        if (m.begin == m.end && (m.begin == 0 || m.begin == text.size()))
            continue; // an empty match at either end splits nothing off
        pieces.emplace_back(text.substr(from, m.begin - from));
        from = m.end;
    }
    // The rest after the last match is added even when empty: splitting "a,b," at "," gives "a",
    // "b" and "".
    pieces.emplace_back(text.substr(from));
    return pieces;
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Empty matches at both ends count here, unlike in Split: x* replaced by "-" turns "axb" into
    // "-a--b-".
    for (const Match& m : Matches(text))
    {
        out.append(text.substr(from, m.begin - from));
        out.append(replacement);
        from = m.end;
    }
    out.append(text.substr(from));
    return out;
}

#pragma once
// Regular expressions over UTF-8 text, served by PCRE2 (Perl-compatible: lookahead, classes, alternation).
// A pattern is compiled once (RAII); matching keeps no state between calls, so one Regex may be shared.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// A compiled PCRE2 pattern in UTF mode. An invalid pattern gives an invalid Regex (IsValid() false,
/// Error() says why) whose operations match nothing.
class Regex
{
public:
    /// Compile options.
    struct Options
    {
        bool dotAll = false;     ///< '.' also matches line breaks (single-line mode)
        bool ignoreCase = false; ///< case-insensitive matching
    };

    explicit Regex(std::string_view pattern);
    Regex(std::string_view pattern, Options options);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    /// Whether the pattern compiled.
    bool IsValid() const { return m_code != nullptr; }
    /// The compile error text, empty when valid.
    const std::string& Error() const { return m_error; }

    /// Whether the pattern matches anywhere in text.
    bool IsMatch(std::string_view text) const;
    /// The pieces of text between the matches, in order (one piece, the whole text, when nothing matches; an
    /// empty text gives one empty piece). An empty match splits at its position.
    std::vector<std::string> Split(std::string_view text) const;
    /// text with every match replaced by replacement (taken literally).
    std::string Replace(std::string_view text, std::string_view replacement) const;

private:
    struct Match
    {
        std::size_t begin;
        std::size_t end;
    };
    /// Every non-overlapping match, left to right.
    std::vector<Match> Matches(std::string_view text) const;

    struct Code;
    std::unique_ptr<Code> m_holder;
    void* m_code = nullptr;
    std::string m_error;
};

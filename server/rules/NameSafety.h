#pragma once

#include <memory>
#include <string>
#include <string_view>

struct USpoofChecker;

namespace pv::server
{

/// Look-alike names, found with ICU. A name is compared with others by its key: Unicode NFKC, case folding
/// (the table library's, shared with the client's forbidden-name check), NFKC again, trimmed; so "Bob ",
/// "ＢＯＢ", "bob" and a decomposed "Bób" beside a composed one meet. A name is refused when it holds what
/// cannot be seen (default-ignorable characters such as zero-width spaces and joiners, or the same
/// combining mark twice) or bidirectional controls, or when it mixes scripts in a way that lets one letter
/// pass for another (ICU's spoof checker at the moderately restrictive level: Latin with Cyrillic or Greek
/// is refused; Latin with one other script, such as Hangul, Kana and Han, or Thai, is fine). Emoji
/// sequences keep their joiners and presentation selectors. Thread-safe once built.
class NameSafety
{
public:
    /// What is wrong with a name.
    enum class Problem
    {
        None,
        Invisible,   ///< a character that is not seen, or only white space
        BidiControl, ///< a bidirectional control that reorders what is shown
        MixedScript, ///< letters of scripts that should not meet in one name
    };

    /// Opens ICU's spoof checker; throws std::runtime_error when ICU cannot.
    NameSafety();
    ~NameSafety();
    NameSafety(const NameSafety&) = delete;
    NameSafety& operator=(const NameSafety&) = delete;

    /// The problem of a well-formed UTF-8 name (None when there is none).
    Problem Check(std::string_view name) const;

    /// The confusable skeleton of a name (ICU's, of its trimmed NFKC form in upper case): names that can
    /// pass for each other, such as Latin "BOB" and Cyrillic "ВОВ" or Latin "NIKE" and Greek "ΝΙΚΕ", have
    /// the same one.
    std::string Skeleton(std::string_view name) const;
    /// True when a name has at least one character that shows: not white space, not default-ignorable, not
    /// a mark alone, and not one of the blanks that look like nothing (Braille blank, Hangul fillers).
    static bool HasVisibleCharacter(std::string_view name);

    /// The key under which names must be unique (see above); "" for a name of white space only.
    static std::string Key(std::string_view name);
    /// The NFKC form of a name (fullwidth letters become ASCII, ligatures letters, accents composed).
    static std::string Nfkc(std::string_view name);

    /// Version of the key rule; stored keys made by an older rule are made anew at start-up.
    static constexpr int kKeyVersion = 2;

private:
    struct CloseChecker
    {
        void operator()(USpoofChecker* checker) const;
    };
    std::unique_ptr<USpoofChecker, CloseChecker> m_checker;
};

} // namespace pv::server

#pragma once
// The bound on names that come from outside: a nickname or a country code read from a server reply or from
// the settings store. The account server allows nicknames of 2 to 16 UTF-16 units; anything far beyond
// that is a faulty or hostile value, and every label that shows it would pay for its whole length. A longer
// name is cut at a character boundary, with a log line that tells where it came from.

#include <cstddef>
#include <string>
#include <string_view>

class NameBound
{
public:
    /// UTF-16 units a name keeps at most: four times what the server itself allows.
    static constexpr std::size_t kMaxUnits = 64;

    /// The name, cut after kMaxUnits UTF-16 units (a character never split); a cut is logged with the
    /// source and the length it had.
    static std::string Cut(std::string name, std::string_view source);
    /// The same cut without a log line, for a reader that reports its cuts together; true when it cut.
    static bool CutInPlace(std::string& name);
    /// The bytes of the longest start of the UTF-8 text that holds at most maxUnits UTF-16 units.
    static std::size_t PrefixBytes(std::string_view text, std::size_t maxUnits);
};

#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace pv::server
{

/// The forbidden-word list of the shipped ForbiddenNames.xml: every non-empty "teamName" attribute of the
/// children of the root's "data" elements, lower-cased. Same interface as the client's table so the server
/// can use either.
class ForbiddenNameTable
{
public:
    /// Parses the XML text; false (and an empty table) when it is malformed.
    bool LoadFromText(std::string_view xml);
    /// 2 when the trimmed, lower-cased name contains a forbidden word of two or more characters (passed out
    /// in found), 0 otherwise (found empty).
    int CheckForibbdenNames(const std::string& name, std::string& found) const;
    /// Number of forbidden words.
    std::size_t WordCount() const { return m_words.size(); }

private:
    std::unordered_set<std::u32string> m_words;
};

} // namespace pv::server

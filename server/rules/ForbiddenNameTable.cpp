/*
 * Loads lower-cased words from XML into a hash set, then looks up substrings of a name in it, so
 * the number of lookups depends on the name's length and not on the list's.
 */
#include "server/rules/ForbiddenNameTable.h"

#include "server/rules/Utf8.h"

#include <pugixml.hpp>

namespace pv::server
{

bool ForbiddenNameTable::LoadFromText(std::string_view xml)
{
    // Cleared before parsing, so a failed load leaves no words of an earlier list.
    m_words.clear();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        return false;
    const pugi::xml_node root = doc.document_element();
    for (const pugi::xml_node data : root.children("data"))
    {
        for (const pugi::xml_node entry : data.children())
        {
            const std::string_view word = entry.attribute("teamName").value();
            if (word.empty())
                continue;
            if (const auto decoded = Utf8::Decode(word))
                m_words.insert(Utf8::Lower(*decoded));
        }
    }
    return true;
}

int ForbiddenNameTable::CheckForibbdenNames(const std::string& name, std::string& found) const
{
    found.clear();
    const auto decoded = Utf8::Decode(name);
    if (!decoded || m_words.empty())
        return 0;
    const std::u32string text = Utf8::Lower(Utf8::Trim(*decoded));
    // A 16-character name needs at most 120 lookups. Earlier starts come first, then shorter
    // lengths: with "bc" and "abc" listed, "abcd" reports "abc". Texts under two characters skip
    // the loop.
    for (std::size_t start = 0; start + 1 < text.size(); ++start)
    {
        for (std::size_t length = 2; start + length <= text.size(); ++length)
        {
            const auto it = m_words.find(text.substr(start, length));
            if (it != m_words.end())
            {
                found = Utf8::Encode(*it);
                return 2;
            }
        }
    }
    return 0;
}

} // namespace pv::server

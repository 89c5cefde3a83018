/*
 * Holds two lists read from one XML text: case-folded forbidden words and numbered ready-made
 * names. LoadFromText fills both and sets the loaded flag as its last step, so a failed load can
 * be tried again while a successful one is final. The name check folds its input the same way as
 * the words, which is what lets plain map lookups find them.
 */
#include "client/tables/CTableForbiddenNames.h"

#include "client/tables/UnicodeText.h"

#include <pugixml.hpp>

namespace Table
{
bool CTableForbiddenNames::LoadFromText(std::string_view xml, std::string* error)
{
    if (m_bCompleteLoad)
        return true;
    m_dtnrData.clear();
    m_dicPVPName.clear();

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed || !doc.document_element())
    {
        if (error)
            *error = parsed ? "no root element" : parsed.description();
        return false;
    }

    for (const pugi::xml_node section : doc.document_element().children())
    {
        // Comments and text between the sections are nodes as well and are passed over.
        if (section.type() != pugi::node_element)
            continue;
        const std::string_view name = section.name();
        if (name == "data")
        {
            for (const pugi::xml_node entry : section.children())
            {
                const std::string_view word = entry.attribute("teamName").as_string();
                if (word.empty())
                    continue;
                // The folded word is both key and value, so the check reports this form and not
                // the spelling in the XML. Repeated words collapse into one entry.
                std::string folded = UnicodeText::FoldCase(word);
                m_dtnrData.try_emplace(folded, folded);
            }
        }
        else if (name == "data2")
        {
            // Names are numbered from 0 without gaps, and entries with no NickName use up no
            // number; the random draw in GetPVPName relies on this.
            std::int32_t number = 0;
            for (const pugi::xml_node entry : section.children())
            {
                const std::string_view nick = entry.attribute("NickName").as_string();
                if (nick.empty())
                    continue;
                // A number already taken is not reused: the name is skipped and the count stays.
                if (m_dicPVPName.try_emplace(number, std::string(nick)).second)
                    ++number;
            }
        }
    }
    m_bCompleteLoad = true;
    return true;
}

std::int32_t CTableForbiddenNames::CheckForibbdenNames(const std::string& checkName,
                                                       std::string& findForibbdenName) const
{
    findForibbdenName.clear();
    const std::u16string name = UnicodeText::ToUtf16(UnicodeText::FoldCase(UnicodeText::Trim(checkName)));
    const std::size_t n = name.size();
    std::string piece;
    // For abcd the pieces are ab, abc, abcd, bc, bcd, cd. Writing the bound as start + 1 < n keeps
    // an empty name from wrapping the unsigned size.
    for (std::size_t start = 0; start + 1 < n; ++start)
    {
        for (std::size_t length = 2; start + length <= n; ++length)
        {
            const std::u16string_view units(name.data() + start, length);
            // A piece that cuts a surrogate pair cannot equal a word of the table.
            if (!UnicodeText::IsWellFormed(units))
                continue;
            piece = UnicodeText::ToUtf8(units);
            const auto it = m_dtnrData.find(piece);
            if (it != m_dtnrData.end())
            {
                findForibbdenName = it->second;
                return kForbidden;
            }
        }
    }
    return kAllowed;
}

std::string CTableForbiddenNames::GetPVPName(std::int32_t number) const
{
    const auto it = m_dicPVPName.find(number);
    return it == m_dicPVPName.end() ? std::string() : it->second;
}
} // namespace Table

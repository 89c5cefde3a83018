#pragma once
// Forbidden nickname words and ready-made player names, read from the XML text resource "ForbiddenNames.xml".
//
// The class is split over two sources so that the account server can link the table without the engine:
//   CTableForbiddenNames.cpp        (library pv_tables_forbidden: pugixml only) - LoadFromText, the check,
//   views; CTableForbiddenNamesEngine.cpp  (library pv_client_tables) - LoadFromFile (engine text resource,
//   debug log)
//                                   and GetPVPName (engine random).
// A program that links only pv_tables_forbidden must not call the two engine-bound members.

#include "client/core/CSingleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Table
{
class CTableForbiddenNames
{
public:
    /// Result of CheckForibbdenNames: the name holds a forbidden word.
    static constexpr std::int32_t kForbidden = 2;
    /// Result of CheckForibbdenNames: the name holds none.
    static constexpr std::int32_t kAllowed = 0;
    /// Resource name of the shipped table.
    static constexpr std::string_view kResourceName = "ForbiddenNames.xml";

    /// Loads the table from the engine's text resource "ForbiddenNames.xml"; nothing when already loaded. A
    /// missing resource or malformed XML leaves the table empty and not loaded, with a debug-log line.
    /// Finishes at once (the load is small), so it also serves where a one-step timed load is expected.
    void LoadFromFile();

    /// Loads the table from XML text; nothing (true) when already loaded. Malformed XML leaves the table
    /// empty and not loaded and returns false with the parser's message in *error when given.
    bool LoadFromText(std::string_view xml, std::string* error = nullptr);

    /// 2 when checkName holds a forbidden word (passed out in findForibbdenName), 0 otherwise (an empty text
    /// is passed out). The name is trimmed and case-folded (UnicodeText::FoldCase, as the words were when
    /// loaded); every piece of two or more consecutive UTF-16 units is tried, shortest first for each start
    /// position, starts from left to right.
    std::int32_t CheckForibbdenNames(const std::string& checkName, std::string& findForibbdenName) const;

    /// A ready-made name drawn uniformly with the engine's random generator; "" when there is none.
    std::string GetPVPName() const;
    /// The ready-made name with the given number; "" when absent.
    std::string GetPVPName(std::int32_t number) const;
    /// How many ready-made names there are.
    std::int32_t GetPVPNameCount() const { return static_cast<std::int32_t>(m_dicPVPName.size()); }
    /// Whether the table has been loaded.
    bool CompleteLoad() const { return m_bCompleteLoad; }

    /// Read-only views.
    bool bCompleteLoad() const { return m_bCompleteLoad; }
    const std::map<std::string, std::string>& dtnrData() const { return m_dtnrData; }
    const std::map<std::int32_t, std::string>& dicPVPName() const { return m_dicPVPName; }

private:
    std::map<std::string, std::string> m_dtnrData;
    std::map<std::int32_t, std::string> m_dicPVPName;
    bool m_bCompleteLoad = false;
};
} // namespace Table

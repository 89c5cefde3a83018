/*
 * Turns the XML achievement table into shared rows and answers lookups from them. LoadFromFile
 * hands the resource text to LoadFromText, which parses it and passes the tree on to the two sheet
 * loaders; ReadRow checks a row's numbers, and AddRow files the same shared row both by number and
 * by type. Init has to run before a load, because AddRow only fills type lists that already exist.
 * FindID serves both identifier lookups by exact match on a count, while RefreshAchieve walks
 * m_dicAchieve in load order and reports through SocialReportProgress.
 */
#include "client/tables/CAchieveControl.h"

#include "client/core/CDefine.h"
#include "client/platform/AndroidManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace
{
// A row carrying this value matches whatever character the caller of FindID asks for.
constexpr std::uint8_t kAnyCharacter = 255;

// The whole text as a decimal number of type T (an optional '-' for signed types); nothing otherwise.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    // Both tests are needed: ec catches text without digits and values out of range ("300" or "-1"
    // for a std::uint8_t), while ptr catches trailing characters, as in "12x". A leading '+' or
    // space is refused too.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The fields of one row as read from its attributes, before they go into a row.
struct RowValues
{
    std::int32_t no = 0;
    std::string id;
    std::string idPay;
    std::uint8_t character = 0;
    std::uint8_t type = 0;
    // Wide enough for both sheets; the range a sheet really accepts is set by ReadRow's CountT.
    std::int64_t count = 0;
};

// Reads the row's attributes in order; an empty value or an unknown name is skipped. Returns the name of
// the first numeric attribute that does not hold a number of its field's type, or nothing.
template <typename CountT>
std::optional<std::string> ReadRow(const pugi::xml_node& row, RowValues& values)
{
    for (const pugi::xml_attribute attribute : row.attributes())
    {
        const std::string_view name = attribute.name();
        const std::string_view value = attribute.value();
        // The field keeps its default, so a row with no="" gets number 0, which FindID passes
        // over.
        if (value.empty())
            continue;
        bool ok = true;
        if (name == "no")
        {
            const auto v = ParseDecimal<std::int32_t>(value);
            ok = v.has_value();
            values.no = v.value_or(0);
        }
        else if (name == "ID")
            values.id = value;
        else if (name == "ID_pay")
            values.idPay = value;
        else if (name == "character")
        {
            const auto v = ParseDecimal<std::uint8_t>(value);
            ok = v.has_value();
            values.character = v.value_or(0);
        }
        else if (name == "type")
        {
            const auto v = ParseDecimal<std::uint8_t>(value);
            ok = v.has_value();
            values.type = v.value_or(0);
        }
        else if (name == "count")
        {
            // With CountT std::int32_t a count of 3000000000 is refused, with std::int64_t it is
            // accepted. LoadRankingSheet relies on this when it narrows the count.
            const auto v = ParseDecimal<CountT>(value);
            ok = v.has_value();
            values.count = v.value_or(0);
        }
        // Attributes after the bad one stay unread and values is only partly filled, so the caller
        // must drop the row.
        if (!ok)
            return std::string(name) + "=\"" + std::string(value) + "\"";
    }
    return std::nullopt;
}

// Files a row in two independent places. A repeated number keeps the first row in byNumber, yet
// the later row still joins its type list, so GetAchieve returns the first one while FindID can
// match either.
template <typename Row, typename Type>
void AddRow(std::vector<std::pair<std::int32_t, std::shared_ptr<Row>>>& byNumber,
            std::map<Type, std::vector<std::shared_ptr<Row>>>& byType, const std::shared_ptr<Row>& row,
            const char* sheet)
{
    const std::int32_t number = row->iIndex();
    const bool duplicate = std::any_of(byNumber.begin(), byNumber.end(),
                                       [number](const auto& entry) { return entry.first == number; });
    if (duplicate)
        pv::Log::Error("Error sAchieve 중복키:" + std::to_string(number));
    else
        byNumber.emplace_back(number, row);
    // Uses find, not operator[], so a type outside the lists made by Init cannot create a new
    // list.
    const auto list = byType.find(row->eType);
    if (list == byType.end())
    {
        pv::Log::Warning(std::string(CAchieveControl::kResourceName) + ": " + sheet + " row " +
                         std::to_string(number) + " has type " +
                         std::to_string(static_cast<int>(row->eType)) +
                         ", which has no list; it is never looked up");
        return;
    }
    list->second.push_back(row);
}

// The first match in list order wins, even if its strID is empty. The count must be equal, not
// merely reached: with a threshold of 100, a biCount of 100 matches and 101 does not.
template <typename Row, typename Type>
std::string FindID(const std::map<Type, std::vector<std::shared_ptr<Row>>>& byType, Type eType,
                   std::uint8_t btCharacter, const BigInt& biCount, std::int64_t (*countOf)(const Row&))
{
    const auto list = byType.find(eType);
    if (list == byType.end())
        return "";
    for (const std::shared_ptr<Row>& row : list->second)
    {
        // Number 0 is also what a row without a "no" gets, so such rows stay out of the identifier
        // lookups.
        if (row->iIndex() == 0)
            continue;
        if (row->btCharacter() != kAnyCharacter && row->btCharacter() != btCharacter)
            continue;
        // Compared with the 64-bit threshold directly: no temporary big integer per row.
        if (CompareBigInt(biCount, countOf(*row)) == 0)
            return row->strID;
    }
    return "";
}

// Hands out the address of the running total, which avoids copying a big integer; the caller must
// test for null, the answer for kinds that have no total here.
const BigInt* TotalOf(stAchieve::e_Type type)
{
    switch (type)
    {
    case stAchieve::e_Type::laser:
        return &CDefine::TOTALBOUNCE;
    case stAchieve::e_Type::enemies:
        return &CDefine::TOTALKILL;
    case stAchieve::e_Type::bricks:
        return &CDefine::TOTALBRICKS;
    default:
        return nullptr;
    }
}
} // namespace

void CAchieveControl::Init()
{
    // Only an empty map is filled, so a repeated call leaves lists that already hold rows
    // untouched.
    if (m_dicSortTypeAchieve.empty())
        for (int kind = 0; kind <= 3; ++kind)
            m_dicSortTypeAchieve[static_cast<stAchieve::e_Type>(kind)];
    if (m_dicSortTypeRanking.empty())
        for (int category = 0; category <= 5; ++category)
            m_dicSortTypeRanking[static_cast<stRanking::e_Type>(category)];
}

void CAchieveControl::LoadFromFile()
{
    if (m_bLoadFromFile)
        return;
    // Set before the read, so a missing resource is not tried again on later calls.
    m_bLoadFromFile = true;
    pv::Engine* engine = pv::Engine::Current();
    const std::optional<std::string> text = engine ? engine->GetTexts().Load(kResourceName) : std::nullopt;
    if (!text)
    {
        pv::Log::Error(std::string(kResourceName) + " could not be read; no achievements this run");
        return;
    }
    // The result can be ignored because LoadFromText logs its own failure.
    LoadFromText(*text);
}

bool CAchieveControl::LoadFromText(std::string_view text)
{
    pugi::xml_document doc;
    // pugixml parses a private copy here, so text needs to live only for this call and needs no
    // terminating null. m_bLoadFromFile is not consulted, so calling this again adds to the rows
    // already held.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
    {
        pv::Log::Error(std::string(kResourceName) + " is not well-formed XML (" + parsed.description() +
                       " at byte " + std::to_string(parsed.offset) + "); no achievements this run");
        return false;
    }
    LoadAchieveTable(doc);
    return true;
}

void CAchieveControl::LoadAchieveTable(pugi::xml_document& Xmldoc)
{
    for (const pugi::xml_node sheet : Xmldoc.document_element().children())
    {
        if (sheet.type() != pugi::node_element)
            continue;
        const std::string_view name = sheet.name();
        if (name == "목록순서")
            LoadAchieveSheet(sheet);
        else if (name == "랭킹")
            LoadRankingSheet(sheet);
    }
    // Frees the tree and makes every node handle into it invalid; the rows are unaffected because
    // they hold their own strings.
    Xmldoc.reset();
}

void CAchieveControl::LoadAchieveSheet(const pugi::xml_node& sheet)
{
    int position = 0;
    for (const pugi::xml_node element : sheet.children())
    {
        if (element.type() != pugi::node_element)
            continue;
        // Counts elements from 1, including rows that are then skipped, so the logged position
        // matches the row's place in the sheet.
        ++position;
        RowValues values;
        if (const auto bad = ReadRow<std::int64_t>(element, values))
        {
            pv::Log::Error(std::string(kResourceName) + ": achievement row " + std::to_string(position) +
                           " skipped, " + *bad + " is not a number of its field");
            continue;
        }
        auto row = std::make_shared<stAchieve>();
        // Number and type must be set before AddRow, which files the row by them.
        row->iIndex(values.no);
        row->strID = values.id;
        row->strID_pay = values.idPay;
        row->btCharacter(values.character);
        // The cast accepts any value from 0 to 255; a type such as 7 is noticed only in AddRow,
        // which finds no list for it.
        row->eType = static_cast<stAchieve::e_Type>(values.type);
        row->lCount(values.count);
        AddRow(m_dicAchieve, m_dicSortTypeAchieve, row, "achievement");
    }
}

void CAchieveControl::LoadRankingSheet(const pugi::xml_node& sheet)
{
    int position = 0;
    for (const pugi::xml_node element : sheet.children())
    {
        if (element.type() != pugi::node_element)
            continue;
        ++position;
        RowValues values;
        if (const auto bad = ReadRow<std::int32_t>(element, values))
        {
            pv::Log::Error(std::string(kResourceName) + ": leaderboard row " + std::to_string(position) +
                           " skipped, " + *bad + " is not a number of its field");
            continue;
        }
        auto row = std::make_shared<stRanking>();
        row->iIndex(values.no);
        row->strID = values.id;
        row->strID_pay = values.idPay;
        row->btCharacter(values.character);
        row->eType = static_cast<stRanking::e_Type>(values.type);
        // Loses nothing, since ReadRow has already limited the count to 32 bits.
        row->iCount(static_cast<std::int32_t>(values.count));
        AddRow(m_dicRanking, m_dicSortTypeRanking, row, "leaderboard");
    }
}

bool CAchieveControl::IsSociallocalUserauthenticated()
{
    return AndroidManager::Instance().IsConnectedGoogleApiClient();
}

void CAchieveControl::SocialReportProgress(const std::string& achievementID, double progress)
{
    (void)progress;
    // Without a sign-in the call does nothing; the report is not queued here.
    if (IsSociallocalUserauthenticated())
        AndroidManager::Instance().SetGoogleApiClientAchievements(achievementID);
}

void CAchieveControl::ReportScore(std::int64_t score, const std::string& board)
{
    if (IsSociallocalUserauthenticated())
        AndroidManager::Instance().SetGoogleApiClientLeaderboards(board, score);
}

std::shared_ptr<stAchieve> CAchieveControl::GetAchieve(std::int32_t iIndex) const
{
    for (const auto& [number, row] : m_dicAchieve)
        if (number == iIndex)
            return row;
    // Never null, so callers can read the result directly. This row is not added to the table,
    // whereas a found row is shared with it and changes to it show there.
    return std::make_shared<stAchieve>();
}

std::string CAchieveControl::GetAchieveID(stAchieve::e_Type eType, std::uint8_t btCharacter,
                                          const BigInt& biCount) const
{
    // Naming the row type explicitly lets the lambda convert to the function pointer FindID takes.
    return FindID<stAchieve>(m_dicSortTypeAchieve, eType, btCharacter, biCount,
                             [](const stAchieve& row) { return row.lCount(); });
}

std::string CAchieveControl::GetRankingID(stRanking::e_Type eType, std::uint8_t btCharacter,
                                          const BigInt& biCount) const
{
    return FindID<stRanking>(m_dicSortTypeRanking, eType, btCharacter, biCount,
                             [](const stRanking& row) { return static_cast<std::int64_t>(row.iCount()); });
}

void CAchieveControl::RefreshAchieve()
{
    // Compares visited rows with rows held, so a finished walk ends here before the clock is read.
    // Rows added later raise the size and let the walk resume.
    if (m_iRefreshCount >= static_cast<std::int32_t>(m_dicAchieve.size()))
        return;
    const pv::Engine* engine = pv::Engine::Current();
    const float now = engine ? static_cast<float>(engine->GetClock().GetTime()) : 0.0f;
    if (now < m_fRefreshTime)
        return;
    // A pass at 12.5 seconds blocks the next until 13.5. As one pass visits all remaining rows,
    // this matters only when rows are added afterwards.
    m_fRefreshTime = now + 1.0f;
    std::int32_t number = 0;
    // A copy of the rows: a report may reach code that changes the table.
    const auto rows = m_dicAchieve;
    // The copy duplicates the pointers, not the rows. Rows are skipped by position, not by key:
    // with m_iRefreshCount at 3, the pass starts at the fourth row.
    for (const auto& [key, row] : rows)
    {
        ++number;
        if (number <= m_iRefreshCount)
            continue;
        // Raised before the report, so code reached from the report already sees this row as
        // visited. Rows of a kind without a total, or without an identifier, count as visited too.
        ++m_iRefreshCount;
        const BigInt* total = TotalOf(row->eType);
        if (total && CompareBigInt(*total, row->lCount()) >= 0 && !row->strID.empty())
            SocialReportProgress(row->strID, 100.0);
    }
}

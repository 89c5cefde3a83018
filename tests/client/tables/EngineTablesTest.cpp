// The tables read through the engine's text resources: the shipped files load without a debug-log line, and
// missing resources leave each table empty with one.
#include "client/tables/CLanguageControl.h"
#include "client/tables/CSVReader.h"
#include "client/tables/CTableForbiddenNames.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Log.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <set>

namespace
{
// Serves as the failure message of the log checks, so a failing run shows the lines that were
// recorded.
std::string JoinedLog()
{
    std::string all;
    for (const std::string& line : pv::Log::GetRecentLines())
        all += line + "\n";
    return all;
}

TEST(EngineTables, ShippedTablesLoadWithoutADebugLogLine)
{
    pv::testing::HarnessConfig config;
    config.assetsDir = PV_ASSETS_DIR;
    pv::testing::TestHarness harness(config);
    // Drops what starting the harness logged, so the check for an empty log below covers the table
    // loads alone.
    pv::Log::ClearRecentLines();

    // Lower bounds only: a resource that gains rows still passes, one that loses many does not.
    EXPECT_GE(CSVReader::Read("pattern").size(), 240u);
    EXPECT_GE(CSVReader::Read("tam_pattern").size(), 60u);
    CLanguageControl language;
    language.LoadFromFile();
    Table::CTableForbiddenNames forbidden;
    forbidden.LoadFromFile();

    // Read before the lookups that follow, so a line found here comes from one of the four loads.
    EXPECT_TRUE(pv::Log::GetRecentLines().empty()) << JoinedLog();
    EXPECT_TRUE(language.HasLanguage(LANG_ENG));
    EXPECT_TRUE(forbidden.CompleteLoad());
    const std::string name = forbidden.GetPVPName();
    EXPECT_FALSE(name.empty());
    std::string found;
    // A ready-made name has to pass the same word check that a typed one would, otherwise the game
    // would offer a name it refuses.
    EXPECT_EQ(forbidden.CheckForibbdenNames(name, found), 0);
}

TEST(EngineTables, MissingResourcesLeaveEmptyTablesAndSayWhy)
{
    // Declared before the harness, so it is destroyed after it and the folder exists for as long
    // as the engine may read from it.
    pv::testing::TempDir emptyAssets;
    pv::testing::HarnessConfig config;
    config.assetsDir = emptyAssets.GetPath();
    pv::testing::TestHarness harness(config);
    pv::Log::ClearRecentLines();

    EXPECT_TRUE(CSVReader::Read("pattern").empty());
    EXPECT_TRUE(pv::Log::Contains("pattern"));
    CLanguageControl language;
    language.LoadFromFile();
    EXPECT_TRUE(pv::Log::Contains("language_table"));
    // A code with no text gives an empty string and no failure, so callers can use the result
    // directly.
    EXPECT_EQ(language.GetEnglish(TextCode::kGameTitle), "");
    Table::CTableForbiddenNames forbidden;
    forbidden.LoadFromFile();
    EXPECT_TRUE(pv::Log::Contains("ForbiddenNames.xml"));
    EXPECT_FALSE(forbidden.CompleteLoad());
    EXPECT_EQ(forbidden.GetPVPName(), "");
}

TEST(EngineTables, MalformedResourceIsLoggedAndLeavesTheTableNotLoaded)
{
    pv::testing::TempDir assets;
    {
        // Each stream is a temporary that is flushed and closed at the end of its statement, so
        // both files are complete before the harness starts. The first has a w element that is
        // never closed, the second ends with two elements open.
        std::ofstream(assets.GetPath() / "ForbiddenNames.xml") << "<root><data><w teamName=\"x\"></root>";
        std::ofstream(assets.GetPath() / "language_table.xml") << "<language_table><eng>";
    }
    pv::testing::HarnessConfig config;
    config.assetsDir = assets.GetPath();
    pv::testing::TestHarness harness(config);
    pv::Log::ClearRecentLines();
    Table::CTableForbiddenNames forbidden;
    forbidden.LoadFromFile();
    EXPECT_FALSE(forbidden.CompleteLoad());
    // Checked before the language table is loaded, because that load logs the same phrase and
    // could satisfy this check in place of the first.
    EXPECT_TRUE(pv::Log::Contains("not valid XML")) << JoinedLog();
    CLanguageControl language;
    language.LoadFromFile();
    EXPECT_TRUE(pv::Log::Contains("language_table is not valid XML")) << JoinedLog();
}

// ------------------------------------------------------------------------------------------------------------
// The shipped language table
// ------------------------------------------------------------------------------------------------------------

class ShippedLanguageTable : public ::testing::Test
{
protected:
    // Loads the table once for the whole suite. The harness is local and gone when this returns,
    // so the tests work on the texts the table itself holds, without a running engine.
    static void SetUpTestSuite()
    {
        pv::testing::HarnessConfig config;
        config.assetsDir = PV_ASSETS_DIR;
        pv::testing::TestHarness harness(config);
        table = std::make_unique<CLanguageControl>();
        table->LoadFromFile();
    }
    static void TearDownTestSuite() { table.reset(); }
    // Shared by the tests of this suite, so a test that changes a setting on it has to put it back
    // before it ends.
    static inline std::unique_ptr<CLanguageControl> table;
};

TEST_F(ShippedLanguageTable, HasFifteenLanguageElementsWithOneSetOfCodes)
{
    // Reads the file with the XML parser directly, since a repeated or unknown element might not
    // be visible through the loaded table.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((std::string(PV_ASSETS_DIR) + "/language_table.xml").c_str()));
    std::set<std::string> elements;
    for (const pugi::xml_node node : doc.document_element().children())
        if (node.type() == pugi::node_element && std::string_view(node.name()) != "code")
        {
            EXPECT_TRUE(elements.insert(node.name()).second) << "element <" << node.name() << "> twice";
        }
    std::set<std::string> expected;
    for (int i = 0; i < kLanguageCount; ++i)
        expected.insert(std::string(CLanguageControl::ElementName(static_cast<E_LANG>(i))));
    // Comparing whole sets catches both directions: an element that belongs to no language and a
    // language that has no element.
    EXPECT_EQ(elements, expected);

    // English is the yardstick: a language with a code too many or too few differs from this list.
    const std::vector<std::int32_t> english = table->CodesOf(LANG_ENG);
    for (int i = 0; i < kLanguageCount; ++i)
        EXPECT_EQ(table->CodesOf(static_cast<E_LANG>(i)), english)
            << CLanguageControl::ElementName(static_cast<E_LANG>(i));
}

TEST_F(ShippedLanguageTable, EveryLanguageHoldsATextForEveryCodeTheGameAsksFor)
{
    for (int i = 0; i < kLanguageCount; ++i)
    {
        const auto lang = static_cast<E_LANG>(i);
        for (const std::int32_t code : TextCode::kAllCodes)
            EXPECT_FALSE(table->GetTextOf(lang, code).empty())
                << CLanguageControl::ElementName(lang) << " has no text for " << code;
    }
    // Korean and English texts differ for the title screen's words: real translations, not copies.
    EXPECT_NE(table->GetKorean(TextCode::kClose), table->GetEnglish(TextCode::kClose));
}

TEST_F(ShippedLanguageTable, ArabicTextsReadAsWrittenAndDisplayWithTheirRunsReversed)
{
    int reversed = 0;
    for (const std::int32_t code : table->CodesOf(LANG_ARB))
    {
        const std::string& reading = table->GetReadingTextOf(LANG_ARB, code);
        const std::string& display = table->GetTextOf(LANG_ARB, code).DisplayOrder();
        EXPECT_EQ(table->ReverseArabicRuns(reading), display) << code;
        // The comparison adds 1 for a text that reversing changes and 0 for one it leaves alone.
        reversed += reading != display;
    }
    // Without this count the loop would also pass if neither side reversed anything.
    EXPECT_GT(reversed, 100) << "nearly every Arabic text holds an Arabic run";
}

TEST_F(ShippedLanguageTable, CommonPlatformCodesMapToTheirLanguages)
{
    // Holds the system language fixed, so that the platform the test runs on has no say in the
    // codes below.
    table->SetSystemLanguage(SystemLanguage::Other);
    // Chinese is the one language here where the region matters: "zh" gives LANG_CHI and "zh-TW"
    // gives LANG_TAI.
    const std::pair<const char*, E_LANG> cases[] = {
        {"en", LANG_ENG}, {"ko", LANG_KOR}, {"ja", LANG_JAP}, {"zh", LANG_CHI}, {"zh-TW", LANG_TAI},
        {"th", LANG_THA}, {"fr", LANG_FRA}, {"ru", LANG_RUS}, {"de", LANG_GER}, {"id", LANG_IND},
        {"es", LANG_ESP}, {"pt", LANG_POR}, {"it", LANG_ITA}, {"vi", LANG_VTN}, {"ar", LANG_ARB},
    };
    for (const auto& [code, lang] : cases)
        EXPECT_EQ(table->GetLanguageCode(std::string(code)), lang) << code;
    // Clears the fixed system language again, because the next test gets the same table.
    table->SetSystemLanguage(std::nullopt);
}
} // namespace

/*
 * Runs a small screen of three labels under one language at a time and checks the text, font face
 * and size that LanguageCode leaves on them. RunScreen sets the language on the shared
 * CLanguageControl, builds a new harness, loads the scene, steps a frame and hands back the
 * labels. Expected texts are looked up in that same shared table, not spelled out. The labels
 * start with the text "design" at size 24, so one that was left alone can be recognised.
 */
#include "client/core/CSingleton.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/LanguageCode.h"
#include "client/tables/TextCodes.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

namespace
{
// Holds plain pointers to labels the scene owns. They are valid until the next RunScreen call or
// the end of the test, whichever comes first.
struct Screen
{
    pv::UILabel* title = nullptr;
    pv::UILabel* close = nullptr;
    pv::UILabel* rich = nullptr;
};

pv::UILabel& MakeLabel(pv::Scene& scene, const char* name)
{
    pv::UILabel& label = scene.CreateObject(name).AddComponent<pv::UILabel>();
    label.SetText("design");
    label.SetFontSize(24.0f);
    return label;
}

// A harness per screen run; the labels live as long as it does.
class LanguageCodeScreen : public ::testing::Test
{
protected:
    // Runs a screen whose LanguageCode starts under the given language; codeCount < 2 makes the plain code
    // list shorter than its label list.
    Screen RunScreen(E_LANG language, std::size_t codeCount = 2)
    {
        // The language must be in place before the scene is loaded. The singleton also keeps its
        // value from test to test, so it is set anew on each run.
        CSingleton<CLanguageControl>::Instance().SetDefaultLang(language, "xx");
        // Frees the old harness first; assigning the new one directly would build it while the old
        // one was still alive.
        m_harness.reset();
        pv::testing::HarnessConfig config;
        config.assetsDir = PV_ASSETS_DIR;
        m_harness = std::make_unique<pv::testing::TestHarness>(config);
        Screen screen;
        m_harness->RegisterScene("Screen",
                                 [&](pv::Scene& scene)
                                 {
                                     screen.title = &MakeLabel(scene, "Title");
                                     screen.close = &MakeLabel(scene, "Close");
                                     screen.rich = &MakeLabel(scene, "Rich");
                                     LanguageCode& code =
                                         scene.CreateObject("Texts").AddComponent<LanguageCode>();
                                     code.textList = {screen.title, screen.close};
                                     code.textCodeList = {TextCode::kGameTitle, TextCode::kClose};
                                     // With codeCount 1 the code for the Close label is dropped
                                     // while textList keeps two labels. The textMesh lists are a
                                     // separate pair and keep equal lengths.
                                     code.textCodeList.resize(codeCount);
                                     code.textMeshList = {screen.rich};
                                     code.textMeshCodeList = {TextCode::kNicknameSend};
                                 });
        EXPECT_TRUE(m_harness->LoadScene("Screen"));
        m_harness->StepFrames(1);
        return screen;
    }

private:
    std::unique_ptr<pv::testing::TestHarness> m_harness;
};

const CLanguageControl& Table()
{
    return CSingleton<CLanguageControl>::Instance();
}

TEST_F(LanguageCodeScreen, KoreanLabelsTakeTheirTextsAndTheKoreanFace)
{
    const Screen s = RunScreen(LANG_KOR);
    ASSERT_FALSE(Table().GetKorean(TextCode::kClose).empty()) << "the table was loaded at creation";
    EXPECT_EQ(s.close->GetText(), Table().GetKorean(TextCode::kClose));
    EXPECT_EQ(s.title->GetText(), Table().GetKorean(TextCode::kGameTitle));
    EXPECT_EQ(s.close->GetFont(), pv::FontFace::Korean);
    EXPECT_EQ(s.close->GetFontSize(), 24.0f);
    EXPECT_EQ(s.rich->GetText(), Table().GetKorean(TextCode::kNicknameSend));
}

TEST_F(LanguageCodeScreen, JapaneseShrinksTheSizeToAWholeNumber)
{
    const Screen s = RunScreen(LANG_JAP);
    EXPECT_EQ(s.close->GetText(), Table().GetReadingTextOf(LANG_JAP, TextCode::kClose));
    EXPECT_EQ(s.close->GetFont(), pv::FontFace::Japanese);
    EXPECT_EQ(s.close->GetFontSize(), 16.0f) << "24 x 0.7 = 16.8, cut toward zero";
    // The cut to a whole number applies to the second list as well: 16.8 becomes 16.
    EXPECT_EQ(s.rich->GetFontSize(), 16.0f);
}

TEST_F(LanguageCodeScreen, BothChineseFormsUseTheChineseFaceAndThaiItsOwn)
{
    Screen s = RunScreen(LANG_TAI);
    EXPECT_EQ(s.title->GetFont(), pv::FontFace::Chinese);
    EXPECT_EQ(s.title->GetText(), Table().GetReadingTextOf(LANG_TAI, TextCode::kGameTitle));
    // The earlier labels died with their harness, so the result is assigned over the old pointers
    // and those are not read again.
    s = RunScreen(LANG_CHI);
    EXPECT_EQ(s.title->GetFont(), pv::FontFace::Chinese);
    s = RunScreen(LANG_THA);
    EXPECT_EQ(s.title->GetFont(), pv::FontFace::Thai);
    EXPECT_EQ(s.title->GetText(), Table().GetReadingTextOf(LANG_THA, TextCode::kGameTitle));
}

TEST_F(LanguageCodeScreen, OtherLanguagesKeepTheDesignedLabels)
{
    // French gets no face of its own here, so text, face and size all stay as designed.
    const Screen s = RunScreen(LANG_FRA);
    EXPECT_EQ(s.close->GetText(), "design");
    EXPECT_EQ(s.close->GetFont(), pv::FontFace::Latin);
    EXPECT_EQ(s.close->GetFontSize(), 24.0f);
}

TEST_F(LanguageCodeScreen, ListsOfUnequalLengthAreLeftAlone)
{
    const Screen s = RunScreen(LANG_KOR, 1);
    // The title has a matching code, yet it is not changed either: unequal lengths rule out the
    // whole pair of lists, not just the entries without a partner.
    EXPECT_EQ(s.title->GetText(), "design");
    EXPECT_EQ(s.close->GetText(), "design");
    EXPECT_EQ(s.title->GetFont(), pv::FontFace::Latin);
    EXPECT_EQ(s.rich->GetText(), Table().GetKorean(TextCode::kNicknameSend))
        << "the other list still changes";
}
} // namespace

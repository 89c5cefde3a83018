// Every character of every text of the language table, and of every name the test boards show, is drawn
// with a glyph: in the face its label uses or in a fallback font the font library finds.

#include "client/core/CSingleton.h"
#include "client/screens/ScreenText.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextScript.h"
#include "engine/ui/UIText.h"
#include "tests/client/screens/ScreenFixture.h"
#include "tests/client/screens/TestBoards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// The characters of text that no font draws in a face, as text ("" when every one is drawn).
std::string Missing(pv::FontLibrary& fonts, pv::FontFace face, const std::string& text)
{
    std::string missing;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const std::size_t start = pos;
        const char32_t c = pv::DecodeUtf8(text, pos);
        if (c > U' ' && !fonts.Covers(face, c))
            missing += text.substr(start, pos - start);
    }
    return missing;
}
} // namespace

TEST(FontCoverageTest, EveryTextOfTheTableAndEveryNameOnTheBoardsHasItsGlyphs)
{
    pv::test::ScreenFixture screen;
    pv::FontLibrary& fonts = screen.render->GetFonts();
    pv::TextLayout layout;
    const CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
    int texts = 0;
    for (int i = 0; i < kLanguageCount; ++i)
    {
        const auto language = static_cast<E_LANG>(i);
        for (const std::int32_t code : table.CodesOf(language))
        {
            const std::string& text = table.GetReadingTextOf(language, code);
            // A label of the table takes the language's face; other labels the Latin face, which hands text
            // of another script to that script's face.
            for (const pv::FontFace face :
                 {ScreenText::FaceFor(language), pv::UIText::FaceFor(pv::FontFace::Latin, text)})
            {
                EXPECT_EQ(Missing(fonts, face, text), "")
                    << CLanguageControl::ElementName(language) << " " << code << " \"" << text << "\" in the "
                    << pv::FontFaceName(face) << " face";
                layout.Build(fonts, text, {.face = face, .sizePx = 20});
                EXPECT_FALSE(layout.HasMissingGlyph()) << code << " \"" << text << "\"";
            }
            ++texts;
        }
    }
    EXPECT_GT(texts, 15 * 180);

    std::vector<std::string> names;
    for (const test_boards::Player& player : test_boards::kPlayers)
        names.emplace_back(player.nick);
    names.insert(names.end(), std::begin(test_boards::kWidestNames), std::end(test_boards::kWidestNames));
    for (const std::string& name : names)
        EXPECT_EQ(Missing(fonts, pv::UIText::FaceFor(pv::FontFace::Latin, name), name), "") << name;

    // What the fallback is there for: the Japanese face has no wave dash of its own.
    EXPECT_FALSE(fonts.Provides(pv::FontLibrary::SlotOf(pv::FontFace::Japanese), U'\u301C'));
    EXPECT_NE(table.GetReadingTextOf(LANG_JAP, TextCode::kNicknameRule).find("\u301C"), std::string::npos);
}

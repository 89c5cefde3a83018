// Every label of the lobby, the loading screen and the screens over the play field, in each of the fifteen
// languages, at the portrait size and on a tall 9:19.5 window: its text, laid out as it is drawn (wrapped at
// the label's width, in its face and size), is no wider than the label and takes no more lines than the
// label has room for (a label about one line high holds one line: a caption that breaks in two fails), and
// no word is wider than the label (wrapping would break it). Every label is in the language (no English left
// where the table says otherwise), every glyph is drawn, and Arabic reads right from the screen.

#include "client/core/CSingletonScene.h"
#include "client/screens/PauseController.h"
#include "client/screens/ScreenText.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIText.h"
#include "tests/client/scenes/DrawnLabels.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using scenes_test::SceneRun;

namespace
{
/// The first word (between spaces) of text wider than the box on its own line, so that wrapping breaks it;
/// "" when every word fits. Japanese, Chinese and Thai write without spaces and wrap between letters.
std::string WiderWord(const pv::UIDrawContext& context, const pv::UITextStyle& style, const std::string& text,
                      float boxWidth)
{
    const pv::FontFace face = pv::UIText::FaceFor(style.face, text);
    if (face == pv::FontFace::Japanese || face == pv::FontFace::Chinese || face == pv::FontFace::Thai)
        return "";
    for (std::size_t start = 0; start < text.size();)
    {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        if (!word.empty() && pv::UIText::MeasureWidth(context, word, style) > boxWidth + 1.0f)
            return word;
        start = end + 1;
    }
    return "";
}

/// The labels under root whose text does not fit, as "name: text" lines.
std::vector<std::string> Overflowing(pv::RenderSystem& render, pv::SceneObject& root, int width, int height)
{
    const pv::DesignCanvas canvas(width, height);
    const pv::UIDrawContext context{render, render.GetSdlRenderer(), canvas};
    std::vector<pv::UILabel*> labels;
    root.GetComponentsInChildren<pv::UILabel>(labels, true);
    std::vector<std::string> problems;
    for (pv::UILabel* label : labels)
    {
        if (label->GetText().empty())
            continue;
        const float boxWidth = label->GetSize().x * canvas.ScaleX();
        const float boxHeight = label->GetSize().y * canvas.ScaleY();
        // At the size it is drawn: a caption with a minimum size shrinks to keep its words whole.
        const pv::UITextStyle drawn = label->DrawnStyle(context, {0.0f, 0.0f, boxWidth, boxHeight});
        const pv::TextStyle style = pv::UIText::CacheStyle(context, drawn, boxWidth, label->GetText());
        const pv::TextExtent size = render.GetTextCache().Measure(label->GetText(), style);
        const int lines = size.lines;
        const int room =
            std::max(1, static_cast<int>(boxHeight / (static_cast<float>(style.sizePx) * 1.25f)));
        if (static_cast<float>(size.width) > boxWidth + 1.0f || lines > room)
            problems.push_back(label->GetObject().GetName() + ": \"" + label->GetText() + "\" needs " +
                               std::to_string(size.width) + " px and " + std::to_string(lines) +
                               " lines, has " + std::to_string(static_cast<int>(boxWidth)) + " px and " +
                               std::to_string(room));
        if (const std::string word = WiderWord(context, drawn, label->GetText(), boxWidth); !word.empty())
            problems.push_back(label->GetObject().GetName() + ": \"" + label->GetText() +
                               "\" breaks the word \"" + word + "\"");
    }
    return problems;
}

struct Screen
{
    const char* scene;
    const char* canvas;
};
} // namespace

TEST(ScreenTextFitTest, EveryLabelFitsInEveryLanguageAtBothShapes)
{
    const Screen screens[] = {{"LobyScene", "Canvas"},
                              {"ChallengeMode", "Canvas"},
                              {"TimeAttackMode", "Canvas"},
                              {"GamePlayScene", "Play Screens"}};
    for (int language = LANG_ENG; language <= LANG_ARB; ++language)
    {
        for (const int height : {800, 975})
        {
            for (const Screen& screen : screens)
            {
                SCOPED_TRACE(std::string(screen.scene) + ", language " + std::to_string(language) +
                             ", 450 x " + std::to_string(height));
                SceneRun::SetLanguage(static_cast<E_LANG>(language));
                // The lobby takes the device's language (the desktop reads it from the locale).
                const scenes_test::DeviceLocale locale(
                    CSingleton<CLanguageControl>::Instance().GetLanguageCode(static_cast<E_LANG>(language)));
                SceneRun run;
                ASSERT_TRUE(run.Open({.scene = screen.scene,
                                      .params = {{"mode", "Challenge"}},
                                      .height = height,
                                      .draw = false}));
                run.Frames(1); // the labels take their language's texts
                ASSERT_EQ(CSingleton<CLanguageControl>::Instance().m_eLang, language);
                pv::SceneObject* root = run.Engine().Find(screen.canvas);
                ASSERT_NE(root, nullptr);
                pv::RenderSystem& render = *run.Engine().GetSystem<pv::RenderSystem>();
                for (const std::string& problem : Overflowing(render, *root, 450, height))
                    ADD_FAILURE() << problem;
                // Every label in the language with all its glyphs, Arabic read right from the screen.
                const drawn_labels::Options options{.width = 450,
                                                    .height = height,
                                                    .rightToLeft = language == LANG_ARB,
                                                    .arabicVocabulary = language == LANG_ARB
                                                                            ? drawn_labels::ArabicVocabulary()
                                                                            : std::set<std::string>(),
                                                    .fit = false};
                for (const std::string& problem : drawn_labels::Problems(run.Engine(), options))
                    ADD_FAILURE() << problem;
            }
        }
    }
    SceneRun::SetLanguage(LANG_ENG);
}

#pragma once
// What the interface labels of a running game draw, looked at as a reader would: for every shown label
// the text it draws, laid out as it is drawn, and the faults a player would see - a text out of its box, a
// missing glyph, right-to-left text whose runs stand in the wrong order, an Arabic word drawn backwards,
// a label of the language table that shows something else than the table's text.

#include "client/core/CSingleton.h"
#include "client/screens/LocalizedText.h"
#include "client/tables/CLanguageControl.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextScript.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace drawn_labels
{

/// The text of a layout in the order a reader takes it, found from where the runs stand on the screen and
/// their levels, not from their places in the text: each line's runs from left to right, then every
/// stretch of runs at a level or above turned round, from the lowest odd level up (the bidirectional
/// algorithm's reordering undone). Lines are joined without anything between them.
inline std::string ReadingOrder(const pv::TextLayout& layout)
{
    std::string out;
    for (const pv::TextLine& line : layout.Lines())
    {
        std::vector<const pv::TextRun*> runs;
        for (std::uint32_t r = line.firstRun; r < line.firstRun + line.runCount; ++r)
            runs.push_back(&layout.Runs()[r]);
        std::sort(runs.begin(), runs.end(),
                  [](const pv::TextRun* a, const pv::TextRun* b) { return a->x < b->x; });
        int highest = 0;
        int lowestOdd = 255;
        for (const pv::TextRun* run : runs)
        {
            highest = std::max<int>(highest, run->level);
            if (run->level & 1)
                lowestOdd = std::min<int>(lowestOdd, run->level);
        }
        for (int level = lowestOdd; level <= highest; ++level)
            for (std::size_t i = 0; i < runs.size();)
            {
                std::size_t j = i;
                while (j < runs.size() && runs[j]->level >= level)
                    ++j;
                std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                             runs.begin() + static_cast<std::ptrdiff_t>(j));
                i = j == i ? i + 1 : j;
            }
        for (const pv::TextRun* run : runs)
            out += layout.RunText(*run);
    }
    return out;
}

/// The text without any spaces (lines break at spaces, which the layout leaves out).
inline std::string WithoutSpaces(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n')
            out.push_back(c);
    return out;
}

inline bool IsArabicLetter(char32_t c)
{
    return pv::ScriptOf(c) == pv::TextScript::Arabic && !pv::IsMark(c);
}

/// The Arabic words (letters between other characters) of a text, in reading order.
inline std::vector<std::string> ArabicWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const std::size_t start = pos;
        const char32_t c = pv::DecodeUtf8(text, pos);
        if (IsArabicLetter(c) || (pv::IsMark(c) && !word.empty()))
            word.append(text.substr(start, pos - start));
        else if (!word.empty())
            words.push_back(std::move(word)), word.clear();
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

/// Every Arabic word of the language table's texts in reading order, and of the names given.
inline std::set<std::string> ArabicVocabulary(const std::vector<std::string>& names = {})
{
    std::set<std::string> vocabulary;
    const CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
    for (const std::int32_t code : table.CodesOf(LANG_ARB))
        for (std::string& word : ArabicWords(table.GetReadingTextOf(LANG_ARB, code)))
            vocabulary.insert(std::move(word));
    for (const std::string& name : names)
        for (std::string& word : ArabicWords(name))
            vocabulary.insert(std::move(word));
    return vocabulary;
}

/// The code a label shows the text of (0 when it shows none of the table's).
inline std::int32_t CodeOf(const pv::UILabel& label)
{
    for (const pv::SceneObject* o = &label.GetObject(); o != nullptr; o = o->GetParent())
        if (const LocalizedText* texts = o->GetComponent<LocalizedText>())
            if (const std::int32_t code = texts->CodeOf(label))
                return code;
    return 0;
}

struct Options
{
    int width = 450;  ///< the output the screen is drawn at
    int height = 800; ///< the output the screen is drawn at
    bool rightToLeft = false;
    std::set<std::string> arabicVocabulary; ///< with rightToLeft: every Arabic word a label may draw
    bool fit = true;                        ///< whether to look for texts out of their boxes
};

/// Faults of the shown labels of the engine, one line each ("" when there are none).
inline std::vector<std::string> Problems(pv::Engine& engine, const Options& options)
{
    pv::RenderSystem& render = *engine.GetSystem<pv::RenderSystem>();
    const pv::DesignCanvas canvas(options.width, options.height);
    const pv::UIDrawContext context{render, render.GetSdlRenderer(), canvas};
    const CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
    std::set<std::string> tableTexts;
    std::vector<std::string> english; // English texts the current language says otherwise
    for (const std::int32_t code : table.CodesOf(table.GetDefaultLang()))
    {
        tableTexts.insert(table.GetReadingText(code));
        const std::string& own = table.GetEnglish(code);
        if (table.GetDefaultLang() != LANG_ENG && own.size() >= 4 && own != table.GetReadingText(code))
            english.push_back(own);
    }
    std::vector<pv::UILabel*> labels;
    engine.FindObjectsOfType(labels);
    std::vector<std::string> problems;
    for (pv::UILabel* label : labels)
    {
        if (label->GetText().empty() || !label->IsActiveAndEnabled())
            continue;
        const std::string where = label->GetObject().GetName() + " \"" + label->GetText() + "\": ";
        const SDL_FRect box{0.0f, 0.0f, label->GetSize().x * canvas.ScaleX(),
                            label->GetSize().y * canvas.ScaleY()};
        const pv::UITextStyle style = label->DrawnStyle(context, box);
        const std::string text = label->DrawnText(context, box);
        const pv::TextStyle cache = pv::UIText::CacheStyle(context, style, box.w, text);
        const pv::TextLayout& layout = render.GetTextCache().Layout(text, cache);
        if (layout.HasMissingGlyph())
            problems.push_back(where + "a character no font draws");
        const int room = pv::UIText::LineRoom(style, cache.sizePx, box.h);
        if (options.fit && (static_cast<float>(layout.Width()) > box.w + 1.0f ||
                            static_cast<int>(layout.Lines().size()) > room))
            problems.push_back(where + "needs " + std::to_string(layout.Width()) + " px and " +
                               std::to_string(layout.Lines().size()) + " lines, has " +
                               std::to_string(static_cast<int>(box.w)) + " px and " + std::to_string(room));
        // A label of the table shows one of its texts (a screen may give it another code's text).
        if (CodeOf(*label) != 0 && !table.GetReadingText(CodeOf(*label)).empty() &&
            !tableTexts.contains(label->GetText()))
            problems.push_back(where + "shows no text of the table, in reading order");
        // English left in another language: a text of the table, or a prefix of one before a number.
        for (const std::string& text : english)
            if (label->GetText() == text || (text.back() == ' ' && label->GetText().starts_with(text)))
                problems.push_back(where + "is English");
        if (!options.rightToLeft)
            continue;
        if (WithoutSpaces(ReadingOrder(layout)) != WithoutSpaces(text))
            problems.push_back(where + "reads as \"" +
                               ReadingOrder(render.GetTextCache().Layout(text, cache)) +
                               "\" from the screen");
        for (const std::string& word : ArabicWords(text))
            if (!options.arabicVocabulary.contains(word))
                problems.push_back(where + "draws \"" + word + "\", a word no text of the table holds");
    }
    return problems;
}

} // namespace drawn_labels

#pragma once
// Texts and faces of the screens by the current language. The language table keeps Arabic texts in the
// display order of a renderer without bidirectional layout (each Arabic run reversed); the engine shapes
// Arabic itself, right to left, from logical text. So Get() gives logical text (the runs turned back), a
// screen joins it with numbers and names as it likes, and Display() (through SetText) turns the
// left-to-right runs (digits, Latin words) of a right-to-left text so that the right-to-left layout shows
// them the right way round.

#include "client/tables/CLanguageControl.h"
#include "engine/render/FontFace.h"

namespace pv
{
class UILabel;
}

#include <cstdint>
#include <string>
#include <string_view>

class ScreenText
{
public:
    /// The face of the current language's own script: Korean, Japanese, Chinese (both forms) and Thai have
    /// their own; every other language is drawn in the Latin face (which also holds Cyrillic and Arabic).
    static pv::FontFace FaceFor(E_LANG eLang);
    /// The face of the current language.
    static pv::FontFace Face();
    /// True for the languages with a face of their own (the four of FaceFor).
    static bool HasOwnFace(E_LANG eLang);

    /// The current language's text for a code in logical order; "" when the table has none.
    static std::string Get(std::int32_t iCode);
    /// The same, or the English text given when the table has none.
    static std::string GetOr(std::int32_t iCode, std::string_view english);
    /// A logical text ready to draw (see the file comment).
    static std::string Display(std::string_view text);
    /// Sets a label to a logical text, ready to draw; names from outside are shown as plain text.
    static void SetText(pv::UILabel& label, std::string_view text);
    /// The Arabic runs of a table text back in logical order (the table load reversed them).
    static std::string LogicalArabic(std::string_view tableText);
    /// Turns every left-to-right run of a text whose first letter is right to left, so that a right-to-left
    /// layout shows those runs left to right. Other texts are returned unchanged.
    static std::string TurnLeftToRightRuns(std::string_view text);
};

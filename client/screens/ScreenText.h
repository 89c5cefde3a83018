#pragma once
// Texts and faces of the screens by the current language: the one way a screen gets a text of the language
// table. Texts come in reading order (the order they are read), which is what labels take: the engine lays
// right-to-left text out itself, Arabic right to left with its numbers and Latin names left to right inside.
// A screen joins a text with numbers and names as it likes and hands the result to its label.

#include "client/tables/CLanguageControl.h"
#include "engine/render/FontFace.h"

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

    /// The current language's text for a code in reading order; "" when the table has none.
    static std::string Get(std::int32_t iCode);
    /// The same, or the English text given when the table has none.
    static std::string GetOr(std::int32_t iCode, std::string_view english);

    /// Gives the desktop stand-ins of the phone's services (the game service's toasts and overlay) their
    /// texts from the language table.
    static void UseForDesktopServices();
};

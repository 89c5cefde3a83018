// What the installed game's page can ask the running program, beside Module.pvStop(): where an element of
// the interface is, so a test in the browser taps the game's buttons by name, where a player would.
//   Module.ccall("pv_find_element", "string", ["string"], ["Music Toggle"])  ->  "0.767 0.341" or ""

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIElement.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

/// The centre of the first active interface element of that name as shares of the drawing's width and
/// height from its top-left corner, "x y"; "" when no such element is active.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pv_find_element(const char* name)
{
    static std::string answer;
    answer.clear();
    pv::Engine* engine = pv::Engine::Current();
    pv::SceneObject* object = engine && name ? engine->Find(name) : nullptr;
    const pv::UIElement* element = object ? object->GetComponent<pv::UIElement>() : nullptr;
    if (element == nullptr)
        return answer.c_str();
    const pv::Vector2 centre = element->GetDesignRect().Center();
    char text[64];
    std::snprintf(text, sizeof text, "%.4f %.4f",
                  (centre.x + pv::DesignCanvas::kWidth / 2) / pv::DesignCanvas::kWidth,
                  1.0f - (centre.y + pv::DesignCanvas::kHeight / 2) / pv::DesignCanvas::kHeight);
    answer = text;
    return answer.c_str();
}

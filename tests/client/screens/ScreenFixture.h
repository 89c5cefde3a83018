#pragma once
// A headless game for screen tests: an engine that draws into an offscreen surface of the portrait size, a
// scripted platform plug-in (network up), the language table loaded in a chosen language, input injection,
// and captures of finished frames into build/captures for a person to look at.

#include "client/platform/ScriptedPlugin.h"
#include "client/tables/CLanguageControl.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/InputInjector.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pv::test
{

class ScreenFixture
{
public:
    explicit ScreenFixture(E_LANG language = LANG_ENG);
    ~ScreenFixture();

    /// Switches the current language (texts already shown change when a screen applies them).
    static void SetLanguage(E_LANG language);

    /// Writes the last finished frame to build/captures/<name>.png; returns the path ("" when it failed).
    std::filesystem::path Capture(const std::string& name);
    /// Pixel of the last finished frame (top-left origin).
    SDL_Color PixelAt(int x, int y);

    /// Taps a design point and runs two frames.
    void TapDesign(Vector2 design) { input.TapDesign(design); }

    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<testing::TestHarness> harness;
    RenderSystem* render = nullptr;
    std::shared_ptr<ScriptedPlugin> plugin;
    InputInjector input;
};

} // namespace pv::test

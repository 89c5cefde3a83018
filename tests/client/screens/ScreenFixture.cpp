/*
 * Builds the headless game that screen tests run in and takes it down again. The constructor adds
 * rendering and silent audio to the harness's engine, installs the scripted plug-in, then loads
 * the texts before a language is chosen. Captures and pixel reads both go through the render
 * system's last frame.
 */
#include "tests/client/screens/ScreenFixture.h"

#include "client/core/CSingleton.h"
#include "client/platform/AndroidManager.h"
#include "engine/audio/AudioSystem.h"

namespace pv::test
{

ScreenFixture::ScreenFixture(E_LANG language)
    : device(RenderDevice::Create({.width = 450, .height = 800, .headless = true})),
      harness(std::make_unique<testing::TestHarness>()), plugin(std::make_shared<ScriptedPlugin>()),
      input(*harness)
{
    render = &harness->GetEngine().AddSystem<RenderSystem>(*device);
    AudioSettings audio;
    audio.headless = true;
    harness->GetEngine().AddSystem<AudioSystem>(audio);
    plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
    AndroidManager::SetActivity(plugin);
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    SetLanguage(language);
}

ScreenFixture::~ScreenFixture()
{
    // The engine is destroyed while the device it draws to and the plug-in still exist; the
    // plug-in is detached afterwards.
    harness.reset();
    AndroidManager::SetActivity(nullptr);
}

void ScreenFixture::SetLanguage(E_LANG language)
{
    CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
    table.SetDefaultLang(language, table.GetLanguageCode(language));
}

std::filesystem::path ScreenFixture::Capture(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "captures";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    const SurfacePtr frame = render->CaptureNow();
    if (!frame || !RenderDevice::WritePng(*frame, path.string()))
        return {};
    return path;
}

SDL_Color ScreenFixture::PixelAt(int x, int y)
{
    const SurfacePtr frame = render->CaptureNow();
    // Rows lie pitch bytes apart, which may exceed width x 4; pixel (10, 2) starts at 2 x pitch +
    // 40.
    const auto* p = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace pv::test

// engine-showcase: the engine's features in one scene, in a window or headless.
//   engine-showcase                                   play in a window
//   engine-showcase --headless --frames 120 --capture out.png
#include "engine/app/App.h"
#include "engine/app/AppOptions.h"
#include "engine/core/Engine.h"
#include "examples/showcase/ShowcaseScene.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string error;
    const auto options = pv::AppOptions::Parse(argc, argv, error);
    // Parse gives no options for bad arguments and puts the reason in error. Exit code 2 sets this
    // apart from the 1 used when start-up or loading fails.
    if (!options)
    {
        std::fprintf(stderr, "%s\n%s", error.c_str(), pv::AppOptions::Usage("engine-showcase").c_str());
        return 2;
    }
    // Answered before the App is created, so asking for help does not initialise it.
    if (options->help)
    {
        std::printf("%s", pv::AppOptions::Usage("engine-showcase").c_str());
        return 0;
    }
    pv::App app(*options, "Prism Volley engine showcase");
    if (!app.Init())
    {
        return 1;
    }
    pv::Engine& engine = app.GetEngine();
    const bool headless = options->headless;
    // The flag is captured by value, as the builder runs later. Registering must come before
    // LoadSceneNow, which looks the scene up by this name.
    engine.RegisterScene(pv::kShowcaseSceneName,
                         [headless](pv::Scene& scene) { pv::BuildShowcaseScene(scene, headless); });
    if (!engine.LoadSceneNow(pv::kShowcaseSceneName))
    {
        return 1;
    }
    return app.Run();
}

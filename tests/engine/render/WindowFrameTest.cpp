// The desktop window around the picture: letterboxing in windows of other shapes (drawing, pixels read back,
// the pointer), full screen from the keyboard, and the window's geometry kept across runs. Windows are real
// SDL windows of SDL's display-less video driver.

#include "engine/app/App.h"
#include "engine/app/AppOptions.h"
#include "engine/app/WindowFrame.h"
#include "engine/core/Engine.h"
#include "engine/core/SettingsStore.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace pv
{
namespace
{

TEST(WindowFrameTest, LetterboxIsTheLargestCentredRectangleOfThePictureShape)
{
    struct Case
    {
        int outputWidth;
        int outputHeight;
        SDL_Rect picture;
    };
    const Case cases[] = {
        {450, 800, {0, 0, 450, 800}},      // the shape itself
        {900, 1600, {0, 0, 900, 1600}},    // larger, same shape
        {800, 800, {175, 0, 450, 800}},    // square: bars left and right
        {1920, 1080, {656, 0, 607, 1080}}, // a landscape full screen
        {450, 1000, {0, 100, 450, 800}},   // taller: bars above and below
        {451, 800, {0, 0, 450, 800}},      // a pixel too wide: a one-pixel bar, never a stretch
        {1, 1, {0, 0, 1, 1}},              // degenerate, still a picture
    };
    for (const Case& c : cases)
    {
        const SDL_Rect r = WindowFrame::Letterbox(c.outputWidth, c.outputHeight, 450, 800);
        EXPECT_EQ(r.x, c.picture.x) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(r.y, c.picture.y) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(r.w, c.picture.w) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(r.h, c.picture.h) << c.outputWidth << "x" << c.outputHeight;
    }
}

TEST(WindowFrameTest, StoredGeometryIsFittedToTheDisplaysAndBadSizesAreIgnored)
{
    const SDL_Rect displays[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case
    {
        const char* what;
        WindowGeometry stored;
        WindowGeometry fitted;
    };
    const Case cases[] = {
        {"on the first display", {100, 80, 450, 800}, {100, 80, 450, 800}},
        {"on the second display", {2000, 50, 450, 800}, {2000, 50, 450, 800}},
        {"on a display unplugged since", {4000, 50, 450, 800}, {735, 140, 450, 800}},
        {"above every display", {100, -900, 450, 800}, {735, 140, 450, 800}},
        {"larger than the first display", {-3000, 0, 2500, 1500}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases)
    {
        const WindowGeometry g = WindowFrame::FitToDisplays(c.stored, displays);
        EXPECT_EQ(g.x, c.fitted.x) << c.what;
        EXPECT_EQ(g.y, c.fitted.y) << c.what;
        EXPECT_EQ(g.width, c.fitted.width) << c.what;
        EXPECT_EQ(g.height, c.fitted.height) << c.what;
    }

    testing::TempDir dir;
    SettingsStore settings(dir.GetPath() / "settings");
    EXPECT_FALSE(WindowFrame::Load(settings).has_value());
    WindowFrame::Store(settings, {.x = -20, .y = 30, .width = 600, .height = 900, .maximized = true});
    const std::optional<WindowGeometry> back = WindowFrame::Load(settings);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->x, -20);
    EXPECT_EQ(back->height, 900);
    EXPECT_TRUE(back->maximized);
    EXPECT_FALSE(back->fullScreen);
    for (const int bad : {0, 12, -600, 100000})
    {
        settings.SetInt(WindowFrame::kKeyWidth, bad);
        EXPECT_FALSE(WindowFrame::Load(settings).has_value()) << bad;
    }
}

/// A window of SDL's display-less driver, with its data folder.
class WindowRun
{
public:
    explicit WindowRun(const std::filesystem::path& dataDir, bool sizeGiven = false)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AppOptions options;
        options.targetFrameRate = 0;
        options.dataDir = dataDir;
        options.sizeGiven = sizeGiven;
        app = std::make_unique<App>(options, "window frame test");
        ok = app->Init();
        if (ok)
            app->GetEngine()
                .CreateObject("Main Camera")
                .AddComponent<Camera>()
                .SetBackgroundColor({0, 1, 0, 1});
    }
    SDL_Window* Window() const { return app->GetDevice().Window(); }
    /// The window's place and size, in points.
    SDL_Rect Placed() const
    {
        SDL_Rect r{};
        SDL_GetWindowPosition(Window(), &r.x, &r.y);
        SDL_GetWindowSize(Window(), &r.w, &r.h);
        return r;
    }
    Input& GetInput() const { return InputSystem::Of(app->GetEngine()).GetInput(); }
    /// The whole window's pixels as the software renderer drew them.
    SDL_Color WindowPixel(int x, int y) const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(Window());
        Uint32 value = 0;
        std::memcpy(&value, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        SDL_Color c{};
        SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        GetInput().InjectEvent(e);
        app->StepFrame();
    }

    std::unique_ptr<App> app;
    bool ok = false;
};

TEST(WindowFrameTest, AWindowOfAnotherShapeLetterboxesThePictureAndThePointerFollowsIt)
{
    testing::TempDir dir;
    WindowRun run(dir.GetPath());
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.app->StepFrame());
    Camera* camera = run.app->GetEngine().FindObjectOfType<Camera>();
    EXPECT_NEAR(camera->GetView().ViewWidth(), 10.0f * 450.0f / 800.0f, 1e-4f);

    SDL_SetWindowSize(run.Window(), 800, 800);
    ASSERT_TRUE(run.app->StepFrame());
    RenderDevice& device = run.app->GetDevice();
    EXPECT_EQ(device.Width(), 450);
    EXPECT_EQ(device.Height(), 800);
    EXPECT_EQ(device.OutputWidth(), 800);
    EXPECT_EQ(run.app->GetRender().GetScreenWidth(), 450);
    EXPECT_NEAR(camera->GetView().ViewWidth(), 10.0f * 450.0f / 800.0f, 1e-4f) << "the view is not stretched";

    // Green picture in the middle, black bars either side.
    const auto isGreen = [](SDL_Color c) { return c.r < 10 && c.g > 245 && c.b < 10; };
    const auto isBlack = [](SDL_Color c) { return c.r < 10 && c.g < 10 && c.b < 10; };
    EXPECT_TRUE(isBlack(run.WindowPixel(20, 400)));
    EXPECT_TRUE(isBlack(run.WindowPixel(780, 400)));
    EXPECT_TRUE(isGreen(run.WindowPixel(176, 0)));
    EXPECT_TRUE(isGreen(run.WindowPixel(623, 797)));
    // What is read back (captures, screenshots) is the picture alone.
    const SurfacePtr shot = device.ReadPixels();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 450);
    EXPECT_EQ(shot->h, 800);
    for (const int row : {0, 400, 799})
    {
        const auto* line = static_cast<const Uint8*>(shot->pixels) + row * shot->pitch;
        EXPECT_EQ(line[1], 255) << "row " << row << ", left edge";
        EXPECT_EQ(line[449 * 4 + 1], 255) << "row " << row << ", right edge";
    }

    // The mouse over the window lands on the picture: its centre is the picture's centre, the bars are off
    // it.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(run.Window());
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 400;
    click.button.y = 200;
    run.GetInput().InjectEvent(click);
    ASSERT_TRUE(run.app->StepFrame());
    ASSERT_EQ(run.GetInput().TouchCount(), 1);
    EXPECT_NEAR(run.GetInput().GetTouch(0).position.x, 225.0f, 0.5f);
    EXPECT_NEAR(run.GetInput().GetTouch(0).position.y, 600.0f, 0.5f);
    // An injected touch at a picture point comes back as that point.
    run.GetInput().InjectTouchDown({100.0f, 700.0f}, 3);
    ASSERT_TRUE(run.app->StepFrame());
    ASSERT_EQ(run.GetInput().RawTouchCount(), 2);
    EXPECT_NEAR(run.GetInput().GetRawTouch(1).position.x, 100.0f, 0.5f);
    EXPECT_NEAR(run.GetInput().GetRawTouch(1).position.y, 700.0f, 0.5f);
}

TEST(WindowFrameTest, F11AndAltEnterSwitchFullScreenAndTheWindowComesBackWhereItWas)
{
    testing::TempDir dir;
    {
        WindowRun run(dir.GetPath());
        ASSERT_TRUE(run.ok);
        SDL_SetWindowSize(run.Window(), 500, 700);
        SDL_SetWindowPosition(run.Window(), 60, 40);
        ASSERT_TRUE(run.app->StepFrame());
        WindowFrame& frame = *run.app->GetWindowFrame();
        EXPECT_FALSE(frame.IsFullScreen());

        run.Key(SDLK_F11);
        EXPECT_TRUE(frame.IsFullScreen());
        run.Key(SDLK_RETURN, KMOD_LALT);
        EXPECT_FALSE(frame.IsFullScreen());
        run.Key(SDLK_RETURN); // Enter alone is no switch
        EXPECT_FALSE(frame.IsFullScreen());
        run.Key(SDLK_KP_ENTER, KMOD_RALT);
        EXPECT_TRUE(frame.IsFullScreen());
        // Closed while full screen: written when the window goes.
    }
    {
        WindowRun run(dir.GetPath());
        ASSERT_TRUE(run.ok);
        EXPECT_TRUE(run.app->GetWindowFrame()->IsFullScreen());
        run.Key(SDLK_F11);
        ASSERT_FALSE(run.app->GetWindowFrame()->IsFullScreen());
        const SDL_Rect placed = run.Placed();
        EXPECT_EQ(placed.w, 500);
        EXPECT_EQ(placed.h, 700);
        EXPECT_EQ(placed.x, 60);
        EXPECT_EQ(placed.y, 40);
    }
    {
        // A size asked for on the command line wins over the remembered one; the place is still restored.
        WindowRun run(dir.GetPath(), /*sizeGiven=*/true);
        ASSERT_TRUE(run.ok);
        const SDL_Rect placed = run.Placed();
        EXPECT_EQ(placed.w, 450);
        EXPECT_EQ(placed.h, 800);
        EXPECT_EQ(placed.x, 60);
    }
}

} // namespace
} // namespace pv

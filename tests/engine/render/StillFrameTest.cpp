// Frames that repeat the last one are left undrawn, and any change to what a frame draws gets it drawn: an
// overlay draws a few pictures through DrawCalls, and each case changes one thing between two frames (a
// tint, an alpha, a blend mode, a rectangle, a fill colour, a clip, a vertex, a texture destroyed and made
// anew). Frames left undrawn keep what drawing them would show; held frames (a moving world behind a still
// interface while the game clock stands still) are drawn at the lower rate.

#include "RenderFixture.h"

#include "engine/render/DrawCalls.h"
#include "engine/render/OverlayDrawer.h"
#include "engine/render/SpriteRenderer.h"

#include <functional>
#include <string>

namespace pv::test
{
namespace
{

/// What the overlay draws; each case changes one field.
struct Picture
{
    SDL_Color tint{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_FRect copyTo{10, 10, 40, 30};
    SDL_Rect copyFrom{0, 0, 8, 8};
    SDL_Color fill{20, 200, 90, 160};
    SDL_FRect fillAt{100, 60, 50, 50};
    bool clipped = false;
    float vertexX = 200.0f;
};

class PictureOverlay : public OverlayDrawer
{
public:
    PictureOverlay(SDL_Renderer* renderer) : m_renderer(renderer) { MakeTexture(); }

    void DrawOverlay(RenderSystem& system) override
    {
        SDL_Renderer* sdl = system.GetSdlRenderer();
        SDL_SetTextureColorMod(m_texture.get(), picture.tint.r, picture.tint.g, picture.tint.b);
        SDL_SetTextureAlphaMod(m_texture.get(), picture.tint.a);
        SDL_SetTextureBlendMode(m_texture.get(), picture.blend);
        if (picture.clipped)
        {
            const SDL_Rect clip{0, 0, 30, 30};
            DrawCalls::SetClipRect(sdl, &clip);
        }
        DrawCalls::Copy(sdl, m_texture.get(), &picture.copyFrom, &picture.copyTo);
        if (picture.clipped)
        {
            DrawCalls::SetClipRect(sdl, nullptr);
        }
        SDL_SetRenderDrawColor(sdl, picture.fill.r, picture.fill.g, picture.fill.b, picture.fill.a);
        DrawCalls::FillRect(sdl, &picture.fillAt);
        const SDL_Vertex triangle[3] = {{{picture.vertexX, 200}, {255, 0, 0, 255}, {0, 0}},
                                        {{picture.vertexX + 60, 200}, {0, 255, 0, 255}, {0, 0}},
                                        {{picture.vertexX, 260}, {0, 0, 255, 255}, {0, 0}}};
        DrawCalls::Geometry(sdl, nullptr, triangle, 3, nullptr, 0);
    }

    /// Destroys the texture and makes another of other colours (it may well get the same address).
    void RemakeTexture(Uint8 shade) { MakeTexture(shade); }

    Picture picture;

private:
    void MakeTexture(Uint8 shade = 180)
    {
        m_texture.reset();
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
        SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, shade, 64, 255 - shade, 255));
        m_texture.reset(SDL_CreateTextureFromSurface(m_renderer, surface.get()));
    }

    SDL_Renderer* m_renderer;
    TexturePtr m_texture;
};

class StillFrames : public ::testing::Test
{
protected:
    StillFrames() : overlay(world.device->Renderer())
    {
        world.AddCamera(10.0f, Color{0.1f, 0.1f, 0.2f, 1.0f});
        world.render->AddOverlay(overlay);
    }
    ~StillFrames() override { world.render->RemoveOverlay(overlay); }

    /// Steps until frames repeat; false when they do not within a few frames.
    bool Settle()
    {
        for (int i = 0; i < 5; ++i)
        {
            world.harness->StepFrames(1);
            if (world.render->WasFrameReused())
                return true;
        }
        return false;
    }

    RenderWorld world;
    PictureOverlay overlay;
};

TEST_F(StillFrames, ARepeatedFrameIsLeftUndrawnAndKeepsWhatDrawingItShows)
{
    ASSERT_TRUE(Settle());
    const SurfacePtr kept = world.render->CaptureNow();
    world.render->DrawNow();
    const SurfacePtr drawn = world.render->CaptureNow();
    EXPECT_TRUE(SamePixels(*kept, *drawn));
    world.harness->StepFrames(1);
    EXPECT_TRUE(world.render->WasFrameReused()) << "drawing it again changed nothing";
}

TEST_F(StillFrames, AnyChangeToWhatIsDrawnGetsTheFrameDrawn)
{
    struct Case
    {
        const char* what;
        std::function<void(PictureOverlay&)> change;
    };
    const Case cases[] = {
        {"a tint", [](PictureOverlay& o) { o.picture.tint.g = 40; }},
        {"an alpha", [](PictureOverlay& o) { o.picture.tint.a = 100; }},
        {"a blend mode", [](PictureOverlay& o) { o.picture.blend = SDL_BLENDMODE_ADD; }},
        {"a destination", [](PictureOverlay& o) { o.picture.copyTo.x += 1.0f; }},
        {"a source", [](PictureOverlay& o) { o.picture.copyFrom.w = 4; }},
        {"a fill colour", [](PictureOverlay& o) { o.picture.fill.r = 220; }},
        {"a fill rectangle", [](PictureOverlay& o) { o.picture.fillAt.h = 49.0f; }},
        {"a clip", [](PictureOverlay& o) { o.picture.clipped = true; }},
        {"a vertex", [](PictureOverlay& o) { o.picture.vertexX = 201.0f; }},
        {"a texture made anew", [](PictureOverlay& o) { o.RemakeTexture(40); }},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Settle()) << c.what;
        c.change(overlay);
        world.harness->StepFrames(1);
        EXPECT_FALSE(world.render->WasFrameReused()) << c.what;
        const SurfacePtr shown = world.render->CaptureNow();
        world.render->DrawNow();
        EXPECT_TRUE(SamePixels(*shown, *world.render->CaptureNow())) << c.what;
    }
}

TEST_F(StillFrames, AWorldMovingBehindAStillInterfaceWhileTheClockStandsStillIsDrawnAtALowerRate)
{
    SceneObject& object = world.Engine().CreateObject("Moving");
    SpriteRenderer& sprite = object.AddComponent<SpriteRenderer>();
    sprite.SetSprite("white");
    ASSERT_TRUE(Settle());
    const auto drawnOf = [&](int frames)
    {
        int drawn = 0;
        object.GetTransform().SetPosition({-2.0f, 0.0f, 0.0f});
        for (int i = 0; i < frames; ++i)
        {
            object.GetTransform().Translate({0.05f, 0.0f, 0.0f}); // a few pixels a frame, in view
            world.harness->StepFrames(1);
            drawn += world.render->WasFrameReused() || world.render->WasFrameHeld() ? 0 : 1;
        }
        return drawn;
    };
    EXPECT_EQ(drawnOf(60), 60) << "a running game is drawn every frame";
    world.Engine().GetClock().SetTimeScale(0.0f);
    const int drawn = drawnOf(60);
    EXPECT_LE(drawn, 21) << "at most 20 a second behind a still interface";
    EXPECT_GE(drawn, 19);
    overlay.picture.fill.g = 10; // the interface changes: drawn at once
    world.harness->StepFrames(1);
    EXPECT_FALSE(world.render->WasFrameHeld());
    EXPECT_FALSE(world.render->WasFrameReused());
}

} // namespace
} // namespace pv::test

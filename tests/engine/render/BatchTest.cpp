#include "RenderFixture.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteDraw.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace pv
{
namespace
{

/// Moves its object by a fixed step every frame.
class Drift : public Component
{
public:
    explicit Drift(Vector2 perFrame) : m_perFrame(perFrame) {}
    // The step is per frame and ignores elapsed time, so after n frames the object has moved
    // exactly n times the step; the tests below work out positions from that.
    void OnUpdate() override { GetTransform().Translate({m_perFrame.x, m_perFrame.y, 0.0f}); }

private:
    Vector2 m_perFrame;
};

class BatchTest : public ::testing::Test
{
protected:
    // The camera sits at the origin with a view 10 units tall, so y from -5 to 5 is visible.
    void SetUp() override { world.AddCamera(10.0f); }

    // The trail gets its length from the Drift on the same object. The object belongs to the
    // world, so the returned reference must not outlive it.
    TrailRenderer& AddTrail(Vector2 at, Vector2 perFrame, int order, BlendMode blend)
    {
        SceneObject& o = world.Engine().CreateObject("trail");
        o.GetTransform().SetPosition({at.x, at.y, 0.0f});
        o.AddComponent<Drift>(perFrame);
        auto& trail = o.AddComponent<TrailRenderer>();
        trail.SetTime(0.4f);
        trail.SetWidth(0.3f, 0.05f);
        trail.SetColors({1.0f, 0.6f, 0.2f, 1.0f}, {0.2f, 0.4f, 1.0f, 0.0f});
        trail.SetBlendMode(blend);
        trail.SetSortingOrder(order);
        return trail;
    }

    SpriteRenderer& AddSprite(Vector2 at, Vector2 size, int order, Color colour)
    {
        SceneObject& o = world.Engine().CreateObject("sprite");
        o.GetTransform().SetPosition({at.x, at.y, 0.0f});
        auto& sprite = o.AddComponent<SpriteRenderer>();
        sprite.SetSprite("white");
        sprite.SetSize(size);
        sprite.SetColor(colour);
        sprite.SetSortingOrder(order);
        return sprite;
    }

    test::RenderWorld world;
};

TEST_F(BatchTest, TrailsSharingABlendModeAreOneCallAndLookAsUntexturedGeometryDoes)
{
    for (const BlendMode blend : {BlendMode::Additive, BlendMode::Alpha})
    {
        test::RenderWorld fresh;
        fresh.AddCamera(10.0f, {0.1f, 0.1f, 0.2f, 1.0f});
        std::vector<TrailRenderer*> trails;
        for (int i = 0; i < 4; ++i)
        {
            SceneObject& o = fresh.Engine().CreateObject("trail");
            o.GetTransform().SetPosition({-2.0f + static_cast<float>(i), -3.0f, 0.0f});
            o.AddComponent<Drift>(Vector2{0.013f * static_cast<float>(i + 1), 0.07f});
            auto& trail = o.AddComponent<TrailRenderer>();
            trail.SetTime(0.5f);
            trail.SetWidth(0.25f, 0.02f);
            trail.SetColors({1.0f, 0.8f, 0.1f, 1.0f}, {0.1f, 0.3f, 1.0f, 0.1f});
            trail.SetBlendMode(blend);
            trails.push_back(&trail);
        }
        const SurfacePtr batched = fresh.FrameAfter(40);
        EXPECT_EQ(fresh.render->GetGeometryCalls(), 1);

        // The same strips drawn one by one as untextured geometry, the way each trail used to draw itself.
        GeometryBatch& batch = fresh.render->GetBatch();
        SDL_Renderer* sdl = fresh.render->GetSdlRenderer();
        fresh.device->Clear({26, 26, 51, 255});
        const CameraView view = fresh.render->GetMainView();
        for (TrailRenderer* trail : trails)
        {
            trail->Draw(*fresh.render, view);
            // Take the trail's triangles back out of the batch and draw them untextured.
            const GeometryBatch::Span span = batch.Reserve(nullptr, blend, 0, 0);
            std::vector<SDL_Vertex> vertices(span.vertices - span.firstIndex, span.vertices);
            std::vector<int> indices(batch.PendingIndices().begin(), batch.PendingIndices().end());
            batch.Discard();
            SDL_SetRenderDrawBlendMode(sdl, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                                                         : SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(sdl, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                               indices.data(), static_cast<int>(indices.size()));
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        }
        const SurfacePtr reference = fresh.render->CaptureNow();
        ASSERT_TRUE(batched && reference);
        EXPECT_TRUE(test::SamePixels(*batched, *reference)) << "blend " << static_cast<int>(blend);
    }
}

TEST_F(BatchTest, ARendererThatDrawsOnItsOwnSplitsTheBatchSoTheOrderHolds)
{
    // Trail (order 0) under an opaque sprite (order 1) under a second trail (order 2).
    AddTrail({-1.0f, -2.0f}, {0.0f, 0.06f}, 0, BlendMode::Alpha);
    // The sprite covers x -2 to 2 and y -0.5 to 0.5, so it crosses the paths of both trails.
    AddSprite({0.0f, 0.0f}, {4.0f, 1.0f}, 1, {0.0f, 0.8f, 0.0f, 1.0f});
    AddTrail({1.0f, -2.0f}, {0.0f, 0.06f}, 2, BlendMode::Alpha);
    const SurfacePtr frame = world.FrameAfter(34); // both heads have passed y = 0 by 0.04
    ASSERT_TRUE(frame);
    // The two trails share a blend mode, but one call for both would put them on the same side of
    // the sprite. The sprite itself adds nothing to this count.
    EXPECT_EQ(world.render->GetGeometryCalls(), 2);
    const auto at = [&](float x, float y)
    {
        // World (-1, -0.05) becomes pixel (145, 404) at 80 pixels per unit: y is flipped and the
        // fraction is cut off.
        const SDL_FPoint p = world.render->GetMainView().WorldToPixel({x, y});
        return test::RenderWorld::Pixel(*frame, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const SDL_Color hidden = at(-1.0f, -0.05f); // first trail, under the sprite
    EXPECT_EQ(hidden.r, 0);
    // 0.8 x 255 = 204. The sprite is opaque, so none of the trail's red may come through.
    EXPECT_EQ(hidden.g, 204);
    const SDL_Color shown = at(1.0f, -0.05f); // second trail, over it
    // The sprite has no red, so red here can come only from the trail drawn after it.
    EXPECT_GT(shown.r, 100);
}

TEST_F(BatchTest, WhatLiesOutsideTheViewIsNotDrawnButStillCountsForVisibility)
{
    SpriteRenderer& inside = AddSprite({0.0f, 0.0f}, {1.0f, 1.0f}, 0, Color::White());
    // Its lower edge is at 7.5, well above the top of the view at 5.
    SpriteRenderer& outside = AddSprite({0.0f, 8.0f}, {1.0f, 1.0f}, 0, Color::White());
    // A spark whose centre lies above the view but whose streak reaches into it.
    ParticleSystem& sparks = world.Engine().CreateObject("sparks").AddComponent<ParticleSystem>();
    // Without fading, and with damping 1 and a very long duration, the spark keeps its speed and
    // is still there when the frame is taken. Speed times length multiplier is 0.05 x 400 = 20,
    // which stretches it far enough to cross the edge.
    sparks.SetFadeSpeed(0.0f);
    sparks.Emit({.position = {2.0f, 5.3f},
                 .velocity = {0.0f, 0.05f},
                 .tint = {1.0f, 1.0f, 1.0f, 1.0f},
                 .duration = 1e6f,
                 .scale = {2.0f, 4.0f},
                 .lengthMultiplier = 400.0f,
                 .damping = 1.0f,
                 .removeAtThreshold = false});
    const SurfacePtr frame = world.FrameAfter(1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(world.render->GetCulledCount(), 1);
    EXPECT_TRUE(inside.IsVisible());
    EXPECT_FALSE(outside.IsVisible());
    // 0.02 units below the top edge is 1.6 pixels, so this reads row 1, where only the streak can
    // leave light.
    const SDL_FPoint top = world.render->GetMainView().WorldToPixel({2.0f, 4.98f});
    EXPECT_GT(test::RenderWorld::Pixel(*frame, static_cast<int>(top.x), static_cast<int>(top.y)).r, 0)
        << "the streak reaching into the view is drawn";
}

} // namespace
} // namespace pv

namespace pv
{
namespace
{

/// Pixels of a frame brighter than the background in any channel.
int LitPixels(const SDL_Surface& frame)
{
    int lit = 0;
    for (int y = 0; y < frame.h; ++y)
    {
        for (int x = 0; x < frame.w; ++x)
        {
            const SDL_Color c = test::RenderWorld::Pixel(frame, x, y);
            // Anything above black counts, so the result is meaningful only for a frame with a
            // black background.
            lit += c.r + c.g + c.b > 0 ? 1 : 0;
        }
    }
    return lit;
}

TEST(BatchSoftwareTest, TurnedWhiteLinesAreOneCallAsWideAsACopyDrewThem)
{
    // Grid-like lines: white, additive, turned, 2.6 pixels thick (80 pixels per unit).
    const float angles[] = {30.0f, 121.0f, 8.0f, -47.0f, 179.0f};
    test::RenderWorld world(450, 800);
    world.AddCamera(10.0f);
    std::vector<SpriteRenderer*> lines;
    for (int i = 0; i < 5; ++i)
    {
        SceneObject& o = world.Engine().CreateObject("line");
        // Neighbouring centres are about 0.94 units apart and the lines are 0.45 long, so none
        // overlap and their lit pixels simply add up.
        o.GetTransform().SetPosition(
            {-1.6f + 0.8f * static_cast<float>(i), 0.5f * static_cast<float>(i), 0.0f});
        o.GetTransform().SetRotation(angles[i]);
        auto& line = o.AddComponent<SpriteRenderer>();
        line.SetSprite("white");
        line.SetSize({0.45f, 2.6f / 80.0f});
        // Even the weakest channel adds about 0.3 x 0.34 x 255 = 26 to black, so a covered pixel
        // is clearly lit.
        line.SetColor({0.3f, 0.42f, 1.0f, 0.34f});
        line.SetBlendMode(BlendMode::Additive);
        lines.push_back(&line);
    }
    const SurfacePtr batched = world.FrameAfter(1);
    ASSERT_TRUE(batched);
    EXPECT_EQ(world.render->GetGeometryCalls(), 1);

    // The same lines copied one by one, turned by SDL (how the software renderer drew them before).
    world.device->Clear({0, 0, 0, 255});
    const CameraView view = world.render->GetMainView();
    for (SpriteRenderer* line : lines)
    {
        const Vector3 at = line->GetTransform().GetPosition();
        const SDL_FPoint c = view.WorldToPixel({at.x, at.y});
        const float w = line->GetSize().x * view.PixelsPerUnit();
        const float h = line->GetSize().y * view.PixelsPerUnit();
        // SDL turns the rectangle about its middle when no centre is given, so it is laid out
        // unturned around the line's position.
        const SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        const Sprite& white = *line->GetSprite();
        SpriteDraw::Prepare(white.texture, ToSdlColor(line->GetColor()), BlendMode::Additive);
        // The angle is negated because SDL turns clockwise on a screen whose y runs down, while
        // world rotation runs counter-clockwise.
        SDL_RenderCopyExF(world.render->GetSdlRenderer(), white.texture, &white.region, &dst,
                          -line->GetTransform().GetRotation(), nullptr, SDL_FLIP_NONE);
    }
    const SurfacePtr copied = world.render->CaptureNow();
    ASSERT_TRUE(copied);
    // The lines cover about as many pixels as the copies did: a copy cuts the thickness to whole pixels (2
    // here), and so does the batch (2.6 pixels would light 30% more).
    const int batchedLit = LitPixels(*batched);
    const int copiedLit = LitPixels(*copied);
    // The tolerance is an eighth, less than the 30% that uncut thickness would add. Five lines of
    // 36 x 2 pixels light about 360, so 45 either way passes and 468 fails.
    EXPECT_NEAR(batchedLit, copiedLit, copiedLit / 8);
}

TEST(BatchSoftwareTest, UnturnedAndUprightWhiteLinesFillTheirBoxAsACopyDoes)
{
    // A 40 x 8 pixel line (80 pixels per unit) centred on pixel (230.4, 120.7), tinted (77, 107, 255, 87):
    // over black, added or blended, a copy of the white texture gives (77, 107, 255) x 87 / 255 in its box.
    // Turned by a quarter, the box stands 8 x 40 about the same centre (cut to whole pixels as a copy is).
    struct Case
    {
        float degrees;
        BlendMode blend;
        SDL_Rect box;
    };
    const Case cases[] = {
        {0.0f, BlendMode::Additive, {210, 116, 40, 8}},   {0.0f, BlendMode::Alpha, {210, 116, 40, 8}},
        {180.0f, BlendMode::Additive, {210, 116, 40, 8}}, {90.0f, BlendMode::Additive, {226, 100, 8, 40}},
        {-90.0f, BlendMode::Alpha, {226, 100, 8, 40}},    {270.0f, BlendMode::Additive, {226, 100, 8, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        test::RenderWorld world(450, 800);
        world.AddCamera(10.0f);
        SceneObject& o = world.Engine().CreateObject("line");
        o.GetTransform().SetPosition({5.4f / 80.0f, (400.0f - 120.7f) / 80.0f, 0.0f});
        o.GetTransform().SetRotation(c.degrees);
        auto& line = o.AddComponent<SpriteRenderer>();
        line.SetSprite("white");
        line.SetSize({0.5f, 0.1f});
        line.SetColor({0.3f, 0.42f, 1.0f, 0.34f});
        line.SetBlendMode(c.blend);
        const SurfacePtr frame = world.FrameAfter(1);
        ASSERT_TRUE(frame);
        EXPECT_EQ(world.render->GetGeometryCalls(), 0) << "filled, not drawn as triangles";
        int wrong = 0;
        for (int y = 80; y < 160; ++y)
        {
            for (int x = 190; x < 270; ++x)
            {
                const SDL_Point p{x, y};
                const bool inBox = SDL_PointInRect(&p, &c.box) == SDL_TRUE;
                const SDL_Color px = test::RenderWorld::Pixel(*frame, x, y);
                const bool tinted = px.r == 77 * 87 / 255 && px.g == 107 * 87 / 255 && px.b == 87;
                const bool black = px.r == 0 && px.g == 0 && px.b == 0;
                wrong += (inBox ? tinted : black) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace pv

namespace pv
{
namespace
{

// A sprite drawn far larger than the output (a hostile output size can stretch the field so), turned or
// flipped: SDL's software renderer would make a picture of the whole box before cutting it to the output,
// so it goes out as two triangles instead and costs what shows. Normal sizes keep SDL's copy.
TEST(HugeSprites, AFarLargerTurnedOrFlippedSpriteIsDrawnAsTrianglesAndShowsItsPart)
{
    struct Case
    {
        const char* what;
        float scale;
        float rotation;
        int geometryCalls;
    };
    const Case cases[] = {
        {"a normal flipped sprite", -1.0f, 0.0f, 0},
        {"a normal turned sprite", 1.0f, 30.0f, 0},
        {"a huge flipped sprite", -4000.0f, 0.0f, 1},
        {"a huge turned sprite", 4000.0f, 30.0f, 1},
    };
    for (const Case& c : cases)
    {
        test::RenderWorld world(8, 800);
        world.AddCamera(10.0f, Color::Black());
        SceneObject& object = world.Engine().CreateObject("sprite");
        object.GetTransform().SetLocalScale({c.scale, c.scale, 1.0f});
        object.GetTransform().SetRotation(c.rotation);
        SpriteRenderer& sprite = object.AddComponent<SpriteRenderer>();
        sprite.SetSprite("box");
        sprite.SetSize({0.5f, 0.5f});
        sprite.SetColor({0.2f, 0.9f, 0.4f, 1.0f});
        const SurfacePtr frame = world.FrameAfter(1);
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(world.render->GetGeometryCalls(), c.geometryCalls) << c.what;
        const SDL_Color centre = test::RenderWorld::Pixel(*frame, 4, 400);
        EXPECT_GT(centre.g, 150) << c.what << ": the sprite covers the middle of the output";
        EXPECT_LT(centre.r, 100) << c.what;
    }
}

} // namespace
} // namespace pv

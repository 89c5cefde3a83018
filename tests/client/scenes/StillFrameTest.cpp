// Frames the render system leaves undrawn because they repeat the last one: through the screens of the
// frame walk (the lobby, a game from its first row to 400 lasers, pause, continue, result) and a popup opened
// and closed in the lobby, such a frame must show exactly what drawing it would; the still screens must
// actually be left undrawn (or, behind the continue and result popups, where the grid keeps rippling while
// the game stands still, drawn at the lower rate), and a moving game must be drawn.

#include "client/runner/ScreenTour.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using scenes_test::SceneRun;

namespace
{
/// Reused frames checked against a fresh drawing: the first few of each stretch, then every kStride-th
/// (drawing the lobby whole takes a while).
constexpr int kFirstChecked = 3;
constexpr int kStride = 16;

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b)
{
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format)
        return false;
    for (int y = 0; y < a.h; ++y)
    {
        const auto* rowA = static_cast<const Uint8*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch;
        const auto* rowB = static_cast<const Uint8*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch;
        if (std::memcmp(rowA, rowB, static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    }
    return true;
}

/// Counts and checks the reused frames of a run.
class ReuseCheck
{
public:
    explicit ReuseCheck(SceneRun& run) : m_run(run), m_render(*run.Engine().GetSystem<pv::RenderSystem>()) {}

    /// Steps one frame; when it was left undrawn (and is one to check), compares what the output kept with
    /// the frame drawn anew. False on a difference.
    bool Step(const std::string& where)
    {
        m_run.Frames(1);
        m_held += m_render.WasFrameHeld() ? 1 : 0;
        if (!m_render.WasFrameReused())
        {
            m_stretch = 0;
            return true;
        }
        ++m_reused;
        const int index = m_stretch++;
        if (index >= kFirstChecked && index % kStride != 0)
            return true;
        const pv::SurfacePtr kept = m_render.CaptureNow();
        m_render.DrawNow();
        const pv::SurfacePtr drawn = m_render.CaptureNow();
        ++m_checked;
        if (kept && drawn && SamePixels(*kept, *drawn))
            return true;
        ADD_FAILURE() << where << ": a frame left undrawn differs from the frame drawn";
        return false;
    }
    int Reused() const { return m_reused; }
    int Held() const { return m_held; }
    int Checked() const { return m_checked; }

private:
    SceneRun& m_run;
    pv::RenderSystem& m_render;
    int m_reused = 0;
    int m_held = 0;
    int m_checked = 0;
    int m_stretch = 0;
};
} // namespace

TEST(StillFrameTest, AFrameLeftUndrawnShowsWhatDrawingItWouldThroughTheScreens)
{
    SceneRun run;
    ASSERT_TRUE(run.Open({.scene = "LobyScene"}));
    ReuseCheck check(run);
    const std::set<std::string> still = {"lobby", "pause"};
    const std::set<std::string> backdrop = {"continue", "result"};
    for (const ScreenTour::Stage& stage : ScreenTour::Stages())
    {
        const int reusedBefore = check.Reused();
        const int heldBefore = check.Held();
        // The game stages need not reach their full laser counts here (the benchmark walks them whole).
        const bool game = !still.contains(stage.name) && !backdrop.contains(stage.name);
        const int frames = (game ? std::min(stage.settleFrames, 60) : stage.settleFrames) + 60;
        for (int i = 0; i < frames; ++i)
        {
            stage.hold(run.Engine());
            ASSERT_TRUE(check.Step(stage.name + ", frame " + std::to_string(i)));
        }
        const int reused = check.Reused() - reusedBefore;
        const int held = check.Held() - heldBefore;
        if (still.contains(stage.name))
            EXPECT_GT(reused, frames / 2) << stage.name << ": a still screen is drawn again and again";
        else if (backdrop.contains(stage.name))
            EXPECT_GT(held, frames / 3) << stage.name << ": a still popup over the rippling grid";
        else
            EXPECT_LT(reused + held, frames / 10) << stage.name << ": a moving game is left undrawn";
    }
    EXPECT_GT(check.Checked(), 20);
}

TEST(StillFrameTest, APopupOpenedAndClosedInTheLobbyIsDrawnAndThenLeftStill)
{
    SceneRun run;
    ASSERT_TRUE(run.Open({.scene = "LobyScene"}));
    ReuseCheck check(run);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(check.Step("the lobby opening"));
    pv::RenderSystem& render = *run.Engine().GetSystem<pv::RenderSystem>();
    ASSERT_TRUE(render.WasFrameReused());
    // The settings button at the top right: the settings popup opens, then the back key closes it.
    const pv::Vector2 settings{416.0f, 34.0f};
    run.Input().InjectTouchDown(settings);
    ASSERT_TRUE(check.Step("the finger down"));
    run.Input().InjectTouchUp(settings);
    ASSERT_TRUE(check.Step("the finger up"));
    EXPECT_FALSE(render.WasFrameReused()) << "the popup opening is drawn";
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(check.Step("the settings popup"));
    EXPECT_TRUE(render.WasFrameReused()) << "the open popup stands still";
    run.Input().InjectBack();
    ASSERT_TRUE(check.Step("the back key"));
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(check.Step("the lobby again"));
    EXPECT_TRUE(render.WasFrameReused());
}

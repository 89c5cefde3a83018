#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISafeAreaFit.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITextInput.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv
{
namespace
{

TEST(DesignCanvasTest, CentreAndCornersMapForSeveralScreens)
{
    struct Case
    {
        int width;
        int height;
    };
    // The first screen has scale 1, the second 2.4 on both axes, and the third stretches x by 4/3
    // while y stays at 1.
    for (const Case screen : {Case{450, 800}, Case{1080, 1920}, Case{600, 800}})
    {
        const DesignCanvas canvas(screen.width, screen.height);
        const float w = static_cast<float>(screen.width);
        const float h = static_cast<float>(screen.height);
        // Design coordinates have their origin at the centre, screen pixels at the lower left. For
        // the last pair, (112.5 + 225) / 450 = 0.75 of the width and (-200 + 400) / 800 = 0.25 of
        // the height.
        const std::pair<Vector2, Vector2> points[] = {
            {{0, 0}, {w / 2, h / 2}}, {{-225, -400}, {0, 0}}, {{225, 400}, {w, h}},
            {{-225, 400}, {0, h}},    {{225, -400}, {w, 0}},  {{112.5f, -200}, {w * 0.75f, h * 0.25f}},
        };
        for (const auto& [design, pixels] : points)
        {
            const Vector2 s = canvas.DesignToScreen(design);
            EXPECT_NEAR(s.x, pixels.x, 1e-3) << screen.width << "x" << screen.height;
            EXPECT_NEAR(s.y, pixels.y, 1e-3);
            const Vector2 back = canvas.ScreenToDesign(pixels);
            EXPECT_NEAR(back.x, design.x, 1e-3);
            EXPECT_NEAR(back.y, design.y, 1e-3);
        }
    }
    // SDL rectangles count from the top: the top half of the design canvas starts at pixel row 0.
    const SDL_FRect top = DesignCanvas(1080, 1920).ToSdlRect({-225, 0, 450, 400});
    EXPECT_NEAR(top.x, 0, 1e-3);
    EXPECT_NEAR(top.y, 0, 1e-3);
    EXPECT_NEAR(top.w, 1080, 1e-3);
    EXPECT_NEAR(top.h, 960, 1e-3);
}

TEST(UITextTest, LatinFaceGivesWayToTheFaceOfTheLettersItLacks)
{
    struct Case
    {
        FontFace face;
        const char* text;
        FontFace drawn;
    };
    // In these cases only the Latin face is swapped, and a mixed text such as the third gets one
    // face for the whole string.
    const Case cases[] = {
        {FontFace::Latin, "Player 12", FontFace::Latin},
        {FontFace::Latin, "Привет", FontFace::Latin}, // Cyrillic is in the Latin face
        {FontFace::Latin, "Player민수", FontFace::Korean},
        {FontFace::Latin, "さくら", FontFace::Japanese},
        {FontFace::Latin, "東京タワー", FontFace::Japanese}, // Kana decides between Japanese and Chinese
        {FontFace::Latin, "北京", FontFace::Chinese},
        {FontFace::Latin, "สมชาย", FontFace::Thai},
        {FontFace::Thai, "Player", FontFace::Thai}, // a chosen face stays
        {FontFace::Korean, "さくら", FontFace::Korean},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UIText::FaceFor(c.face, c.text), c.drawn) << c.text;
    }
}

/// A canvas with helpers to place elements and tap at design points.
using UiTest = UiFixture;

TEST_F(UiTest, ButtonClicksOnlyWhenPressedAndReleasedInside)
{
    int clicks = 0;
    UIButton& button = AddButton("Play", {0, 100}, {200, 80}, clicks);
    Tap({50, 120});
    EXPECT_EQ(clicks, 1);

    Down({0, 100});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.GetObject().GetComponent<UIImage>()->GetTint(), UIButton::kPressedTint);
    Move({0, -200}); // slides off
    Up({0, -200});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());

    Down({0, -200}); // pressed outside, released inside
    Up({0, 100});
    EXPECT_EQ(clicks, 1);

    // A touch cancelled by the system never clicks.
    Down({0, 100});
    // The touch turns Cancelled while the button is pressed. The second frame, after focus
    // returns, shows that no late click follows.
    m_input->InjectFocus(false);
    m_harness.StepFrames(1);
    m_input->InjectFocus(true);
    m_harness.StepFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonNotInteractableIgnoresClicksAndLooksDimmed)
{
    int clicks = 0;
    UIButton& button = AddButton("Video", {0, 0}, {200, 80}, clicks);
    button.SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.GetObject().GetComponent<UIImage>()->GetTint(), UIButton::kDisabledTint);
    // Still takes the touch: the game does not see it.
    Down({0, 0});
    // Raw count 1 and game count 0 together mean that the disabled button claimed the touch
    // instead of letting it fall through.
    EXPECT_EQ(m_input->TouchCount(), 0);
    EXPECT_EQ(m_input->RawTouchCount(), 1);
    Up({0, 0});

    button.SetInteractable(true);
    // The tint is read before another frame runs, so SetInteractable has to apply it at once.
    EXPECT_EQ(button.GetObject().GetComponent<UIImage>()->GetTint(), UIButton::kNormalTint);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CoveredButtonGetsNoClickUnlessTheCoverLetsTouchesThrough)
{
    int clicks = 0;
    AddButton("Under", {0, 0}, {200, 200}, clicks);
    // The cover is added after the button and fills the canvas, so it lies on top and the touch
    // stops there although it has no button itself.
    SceneObject& cover = Add("Popup", {0, 0});
    UIImage& coverImage = cover.AddComponent<UIImage>();
    coverImage.SetSize({450, 800});
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);

    coverImage.SetRaycastTarget(false); // a picture that does not take touches
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);

    coverImage.SetRaycastTarget(true);
    cover.SetActive(false); // a hidden popup covers nothing
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);

    // The topmost of two buttons wins.
    int topClicks = 0;
    AddButton("Over", {50, 0}, {200, 200}, topClicks);
    // Over spans x -50 .. 150 and Under -100 .. 100: 60 lies in both, -90 only in the lower one.
    Tap({60, 0});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(clicks, 2);
    Tap({-90, 0}); // only the lower one is there
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, TouchesOnTheInterfaceDoNotReachTheGame)
{
    SceneObject& panel = Add("Panel", {0, 300});
    // The panel takes y 200 .. 400 and the caption y -400 .. -200, so a touch at -300 is over a
    // label and still reaches the game.
    panel.AddComponent<UIImage>().SetSize({450, 200});
    SceneObject& caption = Add("Caption", {0, -300});
    caption.AddComponent<UILabel>().SetSize({450, 200}); // labels do not take touches

    Down({0, 300});
    EXPECT_EQ(m_input->TouchCount(), 0);
    EXPECT_TRUE(m_input->IsAnyTouchClaimed());
    Move({0, -300}); // still the interface's touch after leaving the panel
    EXPECT_EQ(m_input->TouchCount(), 0);
    Up({0, -300});
    EXPECT_FALSE(m_input->PointerReleasedThisFrame());

    Down({0, -300});
    ASSERT_EQ(m_input->TouchCount(), 1);
    EXPECT_EQ(m_input->GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(UISystem::Of(m_harness.GetEngine()).IsOverInterface(Screen({0, 300})));
    EXPECT_FALSE(UISystem::Of(m_harness.GetEngine()).IsOverInterface(Screen({0, -300})));
    Up({0, -300});

    // An invisible blocker rectangle takes touches like any element that takes them.
    Add("Blocker", {0, -300}).AddComponent<UIRect>(true).SetSize({100, 100});
    Down({0, -300});
    EXPECT_EQ(m_input->TouchCount(), 0);
    Up({0, -300});
}

TEST_F(UiTest, ButtonsFollowTheStretchedCanvasOnAnotherScreen)
{
    m_input->SetScreenSize(1080, 1920);
    int clicks = 0;
    AddButton("Corner", {175, 350}, {100, 100}, clicks); // upper-right corner
    // At scale 2.4 the button covers pixels 840 .. 1080 by 1680 .. 1920. Raw pixels are used here
    // instead of the helpers, so the test does not lean on the mapping it checks.
    m_input->InjectTouchDown({1070, 1910});
    m_harness.StepFrames(1);
    m_input->InjectTouchUp({1070, 1910});
    m_harness.StepFrames(1);
    EXPECT_EQ(clicks, 1);
    m_input->InjectTouchDown({10, 10});
    m_harness.StepFrames(1);
    m_input->InjectTouchUp({10, 10});
    m_harness.StepFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ACanvasKeptToTheSafeAreaFitsTheDesignBetweenTheInsets)
{
    // A phone 1080 x 2340 with a notch (132 px) and a home indicator (92 px): the design's bottom edge sits
    // on the indicator's top, its top edge under the notch; taps find the button there.
    m_input->SetScreenSize(1080, 2340);
    SafeArea::Report({132, 0, 92, 0});
    m_canvas->AddComponent<UISafeAreaFit>();
    int clicks = 0;
    UIButton& bottom = AddButton("Bottom", {0, -375}, {450, 50}, clicks);
    m_harness.StepFrames(1);
    const DesignRect rect = bottom.GetObject().GetComponent<UIImage>()->GetDesignRect();
    const DesignRect safe = UISafeAreaFit::SafeRect(1080, 2340);
    EXPECT_NEAR(safe.y, -400.0f + 92.0f / 2340.0f * 800.0f, 1e-3f);
    EXPECT_NEAR(safe.y + safe.height, 400.0f - 132.0f / 2340.0f * 800.0f, 1e-3f);
    EXPECT_NEAR(rect.y, safe.y, 1e-3f) << "the design's bottom is the safe area's";
    m_input->InjectTouchDown({540, 60}); // under the home indicator: nothing
    m_harness.StepFrames(1);
    m_input->InjectTouchUp({540, 60});
    m_harness.StepFrames(1);
    EXPECT_EQ(clicks, 0);
    m_input->InjectTouchDown({540, 92 + 20});
    m_harness.StepFrames(1);
    m_input->InjectTouchUp({540, 92 + 20});
    m_harness.StepFrames(1);
    EXPECT_EQ(clicks, 1);

    // A report that takes the insets away brings the whole screen back at the next frame; insets larger
    // than the screen leave a sliver, never a negative size.
    SafeArea::Report({});
    m_harness.StepFrames(1);
    EXPECT_NEAR(bottom.GetObject().GetComponent<UIImage>()->GetDesignRect().y, -400.0f, 1e-3f);
    SafeArea::Report({5000, 0, 5000, -3});
    const SafeInsets clamped = SafeArea::ClampedTo(1080, 2340);
    EXPECT_EQ(clamped.top + clamped.bottom, 2339);
    EXPECT_EQ(clamped.left, 0);
    EXPECT_GT(UISafeAreaFit::SafeRect(1080, 2340).height, 0.0f);
    SafeArea::Report({});
}

TEST_F(UiTest, TextInputTypesEditsAndReportsEveryChange)
{
    SceneObject& field = Add("NameChanged", {0, 0});
    field.AddComponent<UIImage>().SetSize({300, 60});
    UITextInput& input = field.AddComponent<UITextInput>();
    input.SetSize({300, 60});
    input.SetMaxLength(5);
    input.SetPlaceholder("Nickname");
    std::vector<std::string> changes;
    std::vector<std::string> ended;
    input.AddChangeListener([&changes](const std::string& text) { changes.push_back(text); });
    input.AddEndEditListener([&ended](const std::string& text) { ended.push_back(text); });

    m_input->InjectText("ignored"); // not focused yet
    Tap({0, 0});
    EXPECT_TRUE(input.IsFocused());
    EXPECT_TRUE(m_input->IsTextInputActive());
    EXPECT_TRUE(changes.empty());

    m_input->InjectText("한a");
    m_harness.StepFrames(1);
    // Two of five places are taken, so b, c and d fit and e and f are dropped. The limit cannot be
    // in bytes, as the Korean letter alone takes three in UTF-8.
    m_input->InjectText("b\ncdef"); // the line break is dropped, the limit cuts the rest
    m_harness.StepFrames(1);
    EXPECT_EQ(input.GetText(), "한abcd");
    // Both keys arrive in one frame and are applied in order: the caret goes to the start, then
    // the Korean letter is removed whole.
    m_input->InjectKey(SDLK_HOME);
    m_input->InjectKey(SDLK_DELETE);
    m_harness.StepFrames(1);
    EXPECT_EQ(input.GetText(), "abcd");
    m_input->InjectKey(SDLK_END);
    m_input->InjectKey(SDLK_BACKSPACE);
    m_harness.StepFrames(1);
    // One entry per change of the text: moving the caret with Home or End reports nothing, and the
    // text typed before focus does not appear.
    EXPECT_EQ(changes, (std::vector<std::string>{"한a", "한abcd", "abcd", "abc"}));

    Tap({0, -300}); // a touch elsewhere ends editing
    EXPECT_FALSE(input.IsFocused());
    EXPECT_FALSE(m_input->IsTextInputActive());
    EXPECT_EQ(ended, std::vector<std::string>{"abc"});
    m_input->InjectText("zz");
    m_harness.StepFrames(1);
    EXPECT_EQ(input.GetText(), "abc");

    input.SetText("abcdefgh"); // set from code: cut and reported
    EXPECT_EQ(input.GetText(), "abcde");
    EXPECT_EQ(changes.back(), "abcde");
    const std::size_t count = changes.size();
    // Setting the same text must stay silent, or a listener that writes the text back would keep
    // triggering itself.
    input.SetText("abcde"); // no change, no event
    EXPECT_EQ(changes.size(), count);

    Tap({0, 0});
    m_input->InjectKey(SDLK_RETURN);
    m_harness.StepFrames(1);
    EXPECT_FALSE(input.IsFocused());
    // The letter a and the Korean one take one unit each, the emoji a surrogate pair: 1 + 1 + 2 =
    // 4.
    EXPECT_EQ(UITextInput::Utf16Length("a한😀"), 4);
}

/// A scroll list 300 units tall at the centre with ten 60-unit rows, each a button.
class ScrollListTest : public UiFixture
{
protected:
    ScrollListTest()
    {
        SceneObject& listObject = Add("List", {0, 0});
        m_list = &listObject.AddComponent<UIScrollList>();
        m_list->SetSize({300, 300});
        SceneObject& content = Add("Content", {0, 0}, &listObject);
        for (int i = 0; i < 10; ++i)
        {
            // The rows get no positions of their own; the frame at the end of the constructor lets
            // the list stack them before a test taps.
            SceneObject& row = Add("Row", {0, 0}, &content);
            row.AddComponent<UIImage>().SetSize({300, 60});
            // i is captured by value, so each row reports its own index after the loop has moved
            // on.
            row.AddComponent<UIButton>().AddClickListener([this, i] { m_clicked.push_back(i); });
        }
        m_harness.StepFrames(1);
    }

    void Drag(Vector2 from, Vector2 to, int steps = 5)
    {
        Down(from);
        for (int s = 1; s <= steps; ++s)
        {
            Move(Vector2::Lerp(from, to, static_cast<float>(s) / static_cast<float>(steps)));
        }
        Up(to);
        m_harness.StepFrames(120); // let any glide settle
    }

    UIScrollList* m_list = nullptr;
    std::vector<int> m_clicked;
};

TEST_F(ScrollListTest, RowsStackFromTheTopAndTapsHitTheRowUnderTheFinger)
{
    EXPECT_FLOAT_EQ(m_list->GetContentHeight(), 600);
    EXPECT_FLOAT_EQ(m_list->GetMaxScrollOffset(), 300);
    Tap({0, 120});  // row 0 spans 150 .. 90
    Tap({0, -140}); // row 4 spans -90 .. -150
    EXPECT_EQ(m_clicked, (std::vector<int>{0, 4}));
    // Row 5 lies below the viewport: clipped, so the touch hits nothing.
    EXPECT_EQ(UISystem::Of(m_harness.GetEngine()).HitTest({0, -170}), nullptr);
}

TEST_F(ScrollListTest, DraggingScrollsWithoutClickingAndClampsAtBothEnds)
{
    Drag({0, -100}, {0, 20}); // up by 120
    // The first kDragThreshold units may be spent before scrolling starts, hence the lower bound;
    // a glide after the lift can carry the list further, up to its end at 300.
    EXPECT_GE(m_list->GetScrollOffset(), 120.0f - UISystem::kDragThreshold);
    EXPECT_LE(m_list->GetScrollOffset(), 300.0f);
    // The finger went down on row 4, but a drag must not count as a click on it.
    EXPECT_TRUE(m_clicked.empty());

    Drag({0, -140}, {0, 140}, 10);
    Drag({0, -140}, {0, 140}, 10);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 300); // clamped at the bottom
    Tap({0, -120});                                  // the last row (9) now fills the bottom slot -90 .. -150
    EXPECT_EQ(m_clicked, std::vector<int>{9});

    Drag({0, 140}, {0, -140}, 10);
    Drag({0, 140}, {0, -140}, 10);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 0); // clamped at the top

    // The wheel over the list scrolls it; over anything else it does nothing.
    m_input->InjectMouseMove(Screen({0, 0}));
    m_input->InjectWheel(-2); // towards the user: later rows
    m_harness.StepFrames(1);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 2 * UIScrollList::kWheelStep);
    m_input->InjectMouseMove(Screen({0, 300}));
    m_input->InjectWheel(-2);
    m_harness.StepFrames(1);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 2 * UIScrollList::kWheelStep);

    m_list->SetScrollOffset(-50);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 0);
    m_list->SetScrollOffset(1000);
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 300);
}

TEST_F(ScrollListTest, ShortContentDoesNotScroll)
{
    SceneObject* content = m_list->GetContent();
    ASSERT_NE(content, nullptr);
    // Three rows stay active and hidden ones take no room: 3 x 60 = 180, less than the viewport of
    // 300.
    for (std::size_t i = 3; i < content->GetChildCount(); ++i)
    {
        content->GetChild(i).SetActive(false);
    }
    m_harness.StepFrames(1);
    EXPECT_FLOAT_EQ(m_list->GetContentHeight(), 180);
    // With less content than viewport the range must be 0 and not 180 - 300 = -120, or this drag
    // could move the list.
    Drag({0, -100}, {0, 100});
    EXPECT_FLOAT_EQ(m_list->GetScrollOffset(), 0);
}

/// Remembers the pause hooks it received.
class PauseProbe : public Component
{
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

TEST_F(UiTest, FocusLossFromTheHarnessHookPausesComponents)
{
    PauseProbe& probe = m_harness.GetEngine().CreateObject("Probe").AddComponent<PauseProbe>();
    m_harness.InjectAtInputPoll([](Engine& engine)
                                { InputSystem::Of(engine).GetInput().InjectFocus(false); });
    // The focus loss comes from a callback given to the harness, and one frame must carry it from
    // Input to the engine and on to the component's hook.
    m_harness.StepFrames(1);
    EXPECT_TRUE(m_harness.GetEngine().IsApplicationPaused());
    m_harness.InjectAtInputPoll([](Engine& engine) { InputSystem::Of(engine).GetInput().InjectFocus(true); });
    // Input is still polled while paused, or the returning focus could never end the pause.
    m_harness.StepFrames(1);
    EXPECT_EQ(probe.calls, (std::vector<bool>{true, false}));

    m_input->InjectQuit();
    m_harness.StepFrames(1);
    EXPECT_TRUE(m_harness.GetEngine().IsQuitRequested());
}

} // namespace
} // namespace pv

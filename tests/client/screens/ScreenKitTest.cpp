// The screen kit: popups take every touch below them, buttons feel pressed, labels show their texts in the
// current language and face, and right-to-left texts reach the engine in the order it lays out.
#include "client/core/CSingleton.h"
#include "client/screens/LocalizedText.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenText.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "tests/client/screens/ScreenFixture.h"

#include <gtest/gtest.h>

namespace
{
// The pointers refer to objects living in the scene that the fixture's harness loads, so a
// KitScene is usable only while its ScreenFixture lives. Each test declares the fixture first for
// that reason.
struct KitScene
{
    pv::UIButton* below = nullptr;
    pv::UIButton* inPopup = nullptr;
    PopupParts popup;
    pv::UILabel* coded = nullptr;
    pv::UILabel* uncoded = nullptr;
    pv::UILabel* missing = nullptr;
};

// Registers and loads the scene, and returns the parts the tests touch. The registered callback
// writes through a reference to the local result, so the scene has to be loaded before this
// function returns and must not be loaded again later.
KitScene BuildKitScene(pv::test::ScreenFixture& screen)
{
    KitScene built;
    screen.harness->RegisterScene(
        "Kit",
        [&built](pv::Scene& scene)
        {
            scene.CreateObject("Main Camera").AddComponent<pv::Camera>();
            pv::SceneObject& canvas = ScreenKit::AddCanvas(scene);
            // The popup's panel is 240 high around the middle of the screen, reaching down to y =
            // -120. At y = -300 this button lies outside the panel, so only the shade can keep a
            // touch from it.
            built.below = &ScreenKit::AddButton(canvas, "Below", {.caption = "Below", .position = {0, -300}});
            built.coded = &ScreenKit::AddLabel(
                canvas, "Coded",
                {.text = "Settings", .textCode = TextCode::kSettingsTitle, .position = {0, 350}});
            built.uncoded = &ScreenKit::AddLabel(canvas, "Plain", {.text = "Prism", .position = {0, 310}});
            // The code is one the table is expected to lack, so the label has nothing to replace
            // its built text with.
            built.missing = &ScreenKit::AddLabel(canvas, "Missing", {.text = "kept", .textCode = 99999999});
            built.popup = ScreenKit::AddPopup(canvas, "Popup",
                                              {.size = {360, 240}, .titleCode = TextCode::kExitQuestion});
            // The button is a child of the panel, so hiding the popup's root hides it too.
            built.inPopup = &ScreenKit::AddButton(*built.popup.panel, "Yes",
                                                  {.captionCode = TextCode::kExitYes, .position = {0, -60}});
        });
    screen.harness->LoadScene("Kit");
    screen.harness->StepFrames(2);
    return built;
}

TEST(ScreenKitTest, APopupTakesEveryTouchBelowItAndItsOwnButtonsClick)
{
    pv::test::ScreenFixture screen;
    KitScene scene = BuildKitScene(screen);
    int below = 0;
    int inPopup = 0;
    scene.below->AddClickListener([&] { ++below; });
    scene.inPopup->AddClickListener([&] { ++inPopup; });

    screen.TapDesign({0, -300});
    EXPECT_EQ(below, 0) << "the shade covers the whole screen";
    screen.TapDesign({0, -60});
    EXPECT_EQ(inPopup, 1);
    // The frames let the popup finish more of its growth before the picture is taken. The returned
    // path is not checked, so a failed write does not fail the test.
    screen.harness->StepFrames(20);
    screen.Capture("kit-popup");

    // Hiding the root takes the shade away as well. The same tap as before now arrives, and the
    // count of 1 shows that the first tap was dropped, not delayed.
    scene.popup.root->SetActive(false);
    screen.TapDesign({0, -300});
    EXPECT_EQ(below, 1);
}

TEST(ScreenKitTest, AHeldButtonShrinksAndSpringsBack)
{
    pv::test::ScreenFixture screen;
    KitScene scene = BuildKitScene(screen);
    // With the popup shown, its shade would take the touch and the button would never be pressed.
    scene.popup.root->SetActive(false);
    pv::SceneObject& button = scene.below->GetObject();
    const pv::Vector2 at = {0, -300};
    // TapDesign is no use here because the finger has to stay down over many frames. The
    // injector's touch calls take screen points, hence the conversion.
    screen.input.TouchDown(screen.input.DesignToScreen(at));
    screen.harness->StepFrames(30);
    EXPECT_TRUE(scene.below->IsPressed());
    // The held scale only has to come within 0.01 of its target, while after the release the scale
    // must be back at 1.
    EXPECT_NEAR(button.GetTransform().GetLocalScale().x, ScreenStyle::kPressedScale, 0.01f);
    screen.input.TouchUp(screen.input.DesignToScreen(at));
    screen.harness->StepFrames(30);
    EXPECT_FLOAT_EQ(button.GetTransform().GetLocalScale().x, 1.0f);
}

TEST(ScreenKitTest, PopupsGrowInEachTimeTheyAreShown)
{
    pv::test::ScreenFixture screen;
    KitScene scene = BuildKitScene(screen);
    screen.harness->StepFrames(30);
    EXPECT_FLOAT_EQ(scene.popup.panel->GetTransform().GetLocalScale().x, 1.0f);
    scene.popup.root->SetActive(false);
    // No frame runs between hiding and showing, so the two checks below see the state that
    // activation itself sets: a small panel and a clear shade.
    scene.popup.root->SetActive(true);
    EXPECT_LT(scene.popup.panel->GetTransform().GetLocalScale().x, 0.9f);
    EXPECT_LT(scene.popup.shade->GetColor().a, 0.01f);
    screen.harness->GetEngine().GetClock().SetTimeScale(0.0f); // grows in also while the game stands still
    screen.harness->StepFrames(30);
    EXPECT_FLOAT_EQ(scene.popup.panel->GetTransform().GetLocalScale().x, 1.0f);
    EXPECT_NEAR(scene.popup.shade->GetColor().a, ScreenStyle::kShade.a, 1e-4f);
}

TEST(ScreenKitTest, LabelsShowTheirCodesTextInTheLanguagesFace)
{
    struct Case
    {
        E_LANG language;
        pv::FontFace face;
    };
    for (const Case c : {Case{LANG_KOR, pv::FontFace::Korean}, Case{LANG_FRA, pv::FontFace::Latin},
                         Case{LANG_JAP, pv::FontFace::Japanese}, Case{LANG_TAI, pv::FontFace::Chinese},
                         Case{LANG_THA, pv::FontFace::Thai}, Case{LANG_RUS, pv::FontFace::Latin},
                         Case{LANG_ARB, pv::FontFace::Latin}})
    {
        // The language is given to the constructor, so each case builds its scene with the right
        // table language already chosen.
        pv::test::ScreenFixture screen(c.language);
        KitScene scene = BuildKitScene(screen);
        // Labels take the reading order (for Arabic not the table's display order).
        const std::string expected =
            CSingleton<CLanguageControl>::Instance().GetReadingText(TextCode::kSettingsTitle);
        // Without this check a table that failed to load would give two empty texts, and the
        // comparison below would pass.
        ASSERT_FALSE(expected.empty()) << c.language;
        EXPECT_EQ(scene.coded->GetText(), expected) << c.language;
        EXPECT_EQ(scene.coded->GetFont(), c.face) << c.language;
        EXPECT_EQ(scene.uncoded->GetFont(), pv::FontFace::Latin)
            << c.language << ": a label without a code may show a name of any script";
        EXPECT_EQ(scene.missing->GetText(), "kept") << "a code the table lacks keeps the built text";
        EXPECT_EQ(ScreenKit::CaptionOf(*scene.inPopup)->GetText(),
                  CSingleton<CLanguageControl>::Instance().GetReadingText(TextCode::kExitYes));
    }
}

} // namespace

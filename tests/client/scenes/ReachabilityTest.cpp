// Every screen of the game on three shapes of screen (the design size, a tall phone with a notch and a home
// indicator, a tablet), with the placeholder banner up: every button, text field and list a player can use
// lies inside the screen's safe area, clear of the banner, and a tap on it reaches it (the interface's own
// hit test finds that element and no other in front of it). On each screen the back key does what the screen
// promises; no screen is a dead end.

#include "SceneRun.h"

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/game/StageManager.h"
#include "client/platform/AdManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopAdView.h"
#include "client/screens/MenuController.h"
#include "client/screens/PauseController.h"
#include "engine/core/Scene.h"
#include "engine/input/SafeArea.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UISafeAreaFit.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITextInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using GameCore::MenuController;
using GameCore::PauseController;
using scenes_test::RunSetup;
using scenes_test::SceneRun;

namespace
{
using Shape = scenes_test::ScreenShape;
constexpr Shape kShapes[] = {
    {"design size", 450, 800, {}}, {"tall phone", 1080, 2340, {132, 0, 92, 0}}, {"tablet", 1536, 2048, {}}};

/// Something a player presses: the element a tap lands on and the object whose handler takes the press.
struct Target
{
    std::string name;
    const pv::UIElement* element = nullptr;
    const pv::SceneObject* handler = nullptr;
};

float Area(const pv::DesignRect& rect)
{
    return rect.width * rect.height;
}

bool TakesPresses(const pv::SceneObject& object)
{
    return object.GetComponent<pv::UIButton>() != nullptr ||
           object.GetComponent<pv::UITextInput>() != nullptr ||
           object.GetComponent<pv::UIScrollList>() != nullptr;
}

/// The object whose handler a tap on this object reaches: itself or the nearest one above that takes presses.
const pv::SceneObject* HandlerOf(const pv::SceneObject* object)
{
    while (object != nullptr && !TakesPresses(*object))
        object = object->GetParent();
    return object;
}

/// The draw order of the canvas an object is drawn on.
int CanvasOrderOf(const pv::SceneObject& object)
{
    for (const pv::SceneObject* up = &object; up != nullptr; up = up->GetParent())
    {
        if (const pv::UICanvas* canvas = up->GetComponent<pv::UICanvas>())
            return canvas->GetSortOrder();
    }
    return 0;
}

/// True when the object is root or lies under it.
bool IsUnder(const pv::SceneObject* object, const pv::SceneObject& root)
{
    for (; object != nullptr; object = object->GetParent())
    {
        if (object == &root)
            return true;
    }
    return false;
}

/// The viewport a scroll list or clipped view shows its children in, if any.
std::optional<pv::DesignRect> ClipOf(const pv::SceneObject& object)
{
    for (const pv::SceneObject* up = object.GetParent(); up != nullptr; up = up->GetParent())
    {
        const pv::UIElement* element = up->GetComponent<pv::UIElement>();
        if (element != nullptr && element->ClipsChildren())
            return element->GetDesignRect();
    }
    return std::nullopt;
}

template <class T>
void Collect(const pv::SceneObject& root, std::vector<Target>& out)
{
    std::vector<T*> found;
    root.GetComponentsInChildren<T>(found);
    for (const T* component : found)
    {
        const pv::SceneObject& object = component->GetObject();
        const pv::UIElement* element = object.GetComponent<pv::UIElement>();
        if (element != nullptr)
            out.push_back({object.GetName(), element, &object});
    }
}

/// Every button, text field and scroll list shown under root.
std::vector<Target> TargetsUnder(const pv::SceneObject& root)
{
    std::vector<Target> targets;
    Collect<pv::UIButton>(root, targets);
    Collect<pv::UITextInput>(root, targets);
    Collect<pv::UIScrollList>(root, targets);
    return targets;
}

class ReachabilityTest : public ::testing::TestWithParam<Shape>
{
protected:
    // A fresh run: the first opening of the lobby (no review popup, no interstitial of its own), a platform
    // plug-in of its own (signed out of the game service).
    ReachabilityTest()
    {
        CDefine::iEnterMainMenuCount = 0;
        AndroidManager::SetActivity(nullptr);
    }
    ~ReachabilityTest() override
    {
        run.runner.reset();
        AndroidManager::SetActivity(nullptr);
        pv::SafeArea::Report({});
        CDefine::iEnterMainMenuCount = 0;
    }

    void Open(const std::string& scene)
    {
        pv::SafeArea::Report(GetParam().insets);
        ASSERT_TRUE(run.Open(
            RunSetup{.scene = scene, .width = GetParam().width, .height = GetParam().height, .draw = false}));
    }
    pv::Engine& Engine() { return run.Engine(); }
    std::string Scene() { return Engine().GetActiveScene().GetName(); }
    MenuController& Lobby() { return *CSingletonScene<MenuController>::Instance(); }
    PauseController& Pause() { return *CSingletonScene<PauseController>::Instance(); }
    /// Waits for a popup to finish growing in (real time).
    void Settle() { run.RealSeconds(0.4); }

    /// The banner strip's rectangle while it shows.
    std::optional<pv::DesignRect> Banner()
    {
        const pv::SceneObject* banner = Engine().Find("DesktopAds/Banner");
        if (banner == nullptr)
            return std::nullopt;
        return banner->GetComponent<pv::UIElement>()->GetDesignRect();
    }

    /// Every target under the named object (searched among the active ones) is reachable.
    void ExpectReachable(const std::string& screen, const std::string& rootName)
    {
        const pv::SceneObject* root = Engine().Find(rootName);
        ASSERT_NE(root, nullptr) << screen << ": no " << rootName;
        const std::vector<Target> targets = TargetsUnder(*root);
        const pv::DesignRect safe = pv::UISafeAreaFit::SafeRect(GetParam().width, GetParam().height);
        const std::optional<pv::DesignRect> banner = Banner();
        pv::UISystem& ui = pv::UISystem::Of(Engine());
        int checked = 0;
        for (const Target& target : targets)
        {
            pv::DesignRect rect = target.element->GetDesignRect();
            if (const std::optional<pv::DesignRect> clip = ClipOf(*target.handler))
            {
                const pv::DesignRect shown = pv::DesignRect::Intersect(rect, *clip);
                if (Area(shown) < 0.4f * Area(rect))
                    continue; // scrolled out of its list or view: that brings it back
                rect = shown;
            }
            ++checked;
            const std::string what = screen + ": " + target.name + " at (" + std::to_string(rect.x) + ", " +
                                     std::to_string(rect.y) + ") " + std::to_string(rect.width) + " x " +
                                     std::to_string(rect.height);
            const bool inside = rect.x >= safe.x - 0.5f && rect.y >= safe.y - 0.5f &&
                                rect.x + rect.width <= safe.x + safe.width + 0.5f &&
                                rect.y + rect.height <= safe.y + safe.height + 0.5f;
            EXPECT_TRUE(inside) << what << " lies off the safe screen";
            // Only what the banner is drawn over can it cover.
            if (banner && CanvasOrderOf(*target.handler) < DesktopAdView::kCanvasOrder)
            {
                EXPECT_LE(Area(pv::DesignRect::Intersect(rect, *banner)), 0.5f)
                    << what << " lies under the banner (its top at " << banner->y + banner->height << ")";
            }
            const pv::UIElement* hit = ui.HitTest(rect.Center());
            const pv::SceneObject* reached = hit != nullptr ? HandlerOf(&hit->GetObject()) : nullptr;
            // A list is reached through what it holds, too.
            if (target.element->ClipsChildren() && IsUnder(reached, *target.handler))
                reached = target.handler;
            EXPECT_EQ(reached, target.handler)
                << what << ": a tap on it reaches "
                << (reached != nullptr ? reached->GetName()
                    : hit != nullptr   ? hit->GetObject().GetName() + ", which takes no press"
                                       : std::string("nothing"));
        }
        EXPECT_GT(checked, 0) << screen << ": something to press";
    }

    /// Opens the lobby and waits for its cover to go and the banner to come.
    void OpenLobby()
    {
        Open("LobyScene");
        CDefine::SetSettingInt(CDefine::KEY_REVIEW,
                               1); // rated: the review popup stays away from later openings
        run.RealSeconds(4.5);
        ASSERT_TRUE(Banner().has_value()) << "the banner shows over the screens";
    }

    SceneRun run;
};
} // namespace

TEST_P(ReachabilityTest, EveryLobbyScreenCanBeReachedAndLeftByTheBackKey)
{
    OpenLobby();
    ExpectReachable("lobby", "Canvas");

    struct Popup
    {
        const char* name;
        void (*open)(MenuController&);
    };
    const Popup popups[] = {
        {"Setting Popup", [](MenuController& m) { m.SettingButton(); }},
        {"Credit Popup", [](MenuController& m) { m.CreditButton(); }},
        {"GetABomb Popup", [](MenuController& m) { m.StartChallengeMode("Challenge"); }},
        {"Exit Popup", [](MenuController& m) { m.MakeExitPopup(); }},
        {"Update Popup", [](MenuController& m) { m.MakeUpdatePopup(); }},
        {"Ranking Popup(Clone)", [](MenuController& m) { m.RankingButton("Challenge Mode"); }},
    };
    for (const Popup& popup : popups)
    {
        popup.open(Lobby());
        Settle();
        ExpectReachable(popup.name, popup.name);
        run.Back();
        run.Frames(1);
        EXPECT_EQ(Engine().Find(popup.name), nullptr) << popup.name << ": the back key closes it";
        EXPECT_TRUE(Lobby().IsMainScreenShown()) << popup.name;
    }

    // The nickname popup: the back key takes it back to the ranking popup, then to the main screen.
    Lobby().SetNickButton();
    Settle();
    ExpectReachable("nickname popup", "NameEditPopup(Clone)");
    run.Back();
    Settle();
    EXPECT_NE(Engine().Find("Ranking Popup(Clone)"), nullptr);
    run.Back();
    EXPECT_TRUE(Lobby().IsMainScreenShown());

    // The review popup's three pages.
    Lobby().ReviewPopupObj->SetActive(true);
    Lobby().TurnOnOffMainScreenObj(false);
    Settle();
    ExpectReachable("review question", "Review Popup");
    Lobby().DidYouHaveFun(true);
    ExpectReachable("review: rate us", "Review Popup");
    run.Back();
    EXPECT_EQ(Engine().Find("Review Popup"), nullptr);
    EXPECT_TRUE(Lobby().IsMainScreenShown());

    // The bare main screen's back key asks whether to quit; the second one stays.
    run.Back();
    EXPECT_NE(Engine().Find("Exit Popup"), nullptr);
    run.Back();
    EXPECT_TRUE(Lobby().IsMainScreenShown());

    // The game service's achievements list over the lobby: the back key closes it and only it.
    Lobby().ConnectGameAchieve();
    ASSERT_TRUE(run.Until([&] { return Engine().Find("DesktopGameService/Overlay") != nullptr; }, 600));
    Settle();
    ExpectReachable("achievements", "DesktopGameService");
    run.Back();
    run.Frames(1);
    EXPECT_EQ(Engine().Find("DesktopGameService/Overlay"), nullptr);
    EXPECT_EQ(Engine().Find("Exit Popup"), nullptr) << "the lobby did not take that back key as well";
    EXPECT_TRUE(Lobby().IsMainScreenShown());

    // An interstitial and its close button, shown after the three-second countdown (a headless run closes it
    // by itself half a second later).
    ASSERT_NE(CSingletonScene<AdManager>::Instance(), nullptr);
    CSingletonScene<AdManager>::Instance()->ShowInterstitial();
    run.RealSeconds(3.2);
    ASSERT_FALSE(Banner().has_value()) << "a full-screen ad hides the banner";
    ExpectReachable("interstitial", "DesktopAds");
}

TEST_P(ReachabilityTest, TheStageListAndTheStagesCanBeReachedAndLeftByTheBackKey)
{
    OpenLobby();
    Lobby().PlayStageMode();
    ASSERT_TRUE(run.Until([&] { return Scene() == "StageListScene"; }, 120));
    run.Frames(2);
    ExpectReachable("stage list", "Canvas");
    run.Back();
    run.Frames(1);
    EXPECT_EQ(Scene(), "LobyScene") << "the stage list is no dead end";

    // A stage's result panel (a stage the table does not hold ends at once): back to the list.
    StageManager::StageNumber = 99;
    Engine().LoadScene("StagePlayScene");
    run.Frames(3);
    Settle();
    ExpectReachable("stage result", "StageResultCanvas");
    run.Back();
    run.Frames(1);
    EXPECT_EQ(Scene(), "StageListScene");
    StageManager::StageNumber = 0;
}

TEST_P(ReachabilityTest, EveryPlayScreenCanBeReachedAndLeftByTheBackKey)
{
    OpenLobby();
    // The loading screen's back key gives up the start.
    Lobby().PlayChallengeMode();
    ASSERT_TRUE(run.Until([&] { return Scene() == "ChallengeMode"; }, 10));
    run.Back();
    ASSERT_TRUE(run.Until([&] { return Scene() == "LobyScene"; }, 10));
    run.Frames(30);
    EXPECT_EQ(Scene(), "LobyScene");

    Lobby().PlayChallengeMode();
    ASSERT_TRUE(run.Until([&] { return Scene() == "GamePlayScene"; }, 600));
    run.Frames(10);
    ExpectReachable("play: the top strip", "Canvas");
    ExpectReachable("play: the pause button", "Play Screens");
    run.Back();
    Settle();
    EXPECT_TRUE(Pause().isPaused);
    ExpectReachable("pause menu", "Pause Menu");
    run.Back();
    EXPECT_FALSE(Pause().isPaused);

    // The continue offer, then the result.
    GameManager::blockMaxValue = 5;
    Pause().tobeContinuePopup->SetActive(true);
    Engine().GetClock().SetTimeScale(0.0f);
    Settle();
    ExpectReachable("continue popup", "To Be Continue Popup");
    run.Back();
    Settle();
    ExpectReachable("result popup", "Result Poopup");
    run.Back();
    run.Back();
    run.Frames(1);
    EXPECT_EQ(Scene(), "LobyScene");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReachabilityTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape)
                         {
                             std::string name = shape.param.name;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

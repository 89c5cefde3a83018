#include "client/runner/ScreenTour.h"

#include "client/core/CSingletonScene.h"
#include "client/scenes/LobyScene.h"
#include "client/runner/StressDriver.h"
#include "client/runner/StressScene.h"
#include "client/screens/MenuController.h"
#include "client/screens/PauseController.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace
{
using GameCore::MenuController;
using GameCore::PauseController;

/// Frames the lobby takes to open and let its cover fade.
constexpr int kLobbySettle = 300;
/// Frames a laser count takes to be reached and held (new lasers spread down the field).
constexpr int kLasersSettle = 240;
/// Frames a popup takes to show.
constexpr int kPopupSettle = 120;

void HoldLobby(pv::Engine& engine)
{
    if (engine.FindObjectOfType<MenuController>() == nullptr)
        engine.LoadScene(LobyScene::kName);
}

/// The stress scene with its driver at the given rows and lasers.
std::function<void(pv::Engine&)> HoldGame(int rows, int lasers)
{
    return [rows, lasers](pv::Engine& engine)
    {
        StressDriver* driver = engine.FindObjectOfType<StressDriver>();
        if (driver == nullptr)
        {
            engine.LoadScene(StressScene::kName);
            return;
        }
        driver->rows = rows;
        driver->lasers = lasers;
    };
}

void HoldPause(pv::Engine& /*engine*/)
{
    PauseController* screens = CSingletonScene<PauseController>::Instance();
    if (screens != nullptr && !screens->isPaused)
        screens->Pause();
}

/// The continue offer as the game-over line shows it: the popup, with the game clock standing still.
void HoldContinue(pv::Engine& engine)
{
    PauseController* screens = CSingletonScene<PauseController>::Instance();
    if (screens == nullptr)
        return;
    if (screens->isPaused)
        screens->Resume();
    pv::SceneObject* popup = screens->tobeContinuePopup.Get();
    if (popup != nullptr && !popup->IsActiveSelf())
    {
        popup->SetActive(true);
        engine.GetClock().SetTimeScale(0.0f);
    }
}

void HoldResult(pv::Engine& engine)
{
    (void)engine;
    PauseController* screens = CSingletonScene<PauseController>::Instance();
    if (screens != nullptr && !screens->isResultPopedup)
        screens->ShowResultPopup();
}
} // namespace

std::vector<ScreenTour::Stage> ScreenTour::Stages()
{
    return {
        {"lobby", kLobbySettle, HoldLobby},
        {"game_first_row_5_lasers", kLasersSettle, HoldGame(1, 5)},
        {"game_50_lasers", kLasersSettle, HoldGame(StressDriver::kRows, 50)},
        {"game_100_lasers", kLasersSettle, HoldGame(StressDriver::kRows, 100)},
        {"game_200_lasers", kLasersSettle, HoldGame(StressDriver::kRows, 200)},
        {"game_400_lasers", kLasersSettle, HoldGame(StressDriver::kRows, 400)},
        {"pause", kPopupSettle, HoldPause},
        {"continue", kPopupSettle, HoldContinue},
        {"result", kPopupSettle, HoldResult},
    };
}

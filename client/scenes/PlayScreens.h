#pragma once
// The screens over the play field, built into the play scene on a canvas of their own above the HUD: the
// pause button, the pause menu, the continue popup and the result popup "Result Poopup", with the
// PauseController and the ResultController that run them. The game-over line shows the continue popup
// (Parts::continuePopup, its texts Parts::gameOverText and Parts::oneMoreBombText) and, at the final end of a
// game, the result popup (Parts::resultPopup).

#include <nlohmann/json.hpp>

namespace pv
{
class Scene;
class SceneObject;
class UILabel;
} // namespace pv

namespace GameCore
{
class PauseController;
class ResultController;
} // namespace GameCore

namespace PlayScreens
{
/// Draw order of the screens' canvas: above the play scene's HUD, below the placeholder ads.
inline constexpr int kCanvasOrder = 100;

/// What Build made, for the objects of the play scene that show or fill it.
struct Parts
{
    pv::SceneObject* canvas = nullptr;
    GameCore::PauseController* pause = nullptr;
    pv::SceneObject* pauseMenu = nullptr;
    pv::SceneObject* continuePopup = nullptr;
    pv::UILabel* gameOverText = nullptr;    ///< the continue popup's headline
    pv::UILabel* oneMoreBombText = nullptr; ///< its offer of a continue with a bomb
    pv::SceneObject* resultPopup = nullptr;
    GameCore::ResultController* result = nullptr;
};

/// Builds the screens into the scene (the popups hidden) and binds the warping grid's pause status to them.
Parts Build(pv::Scene& scene);
/// Makes the warping grid ask the pause screen of the loaded scene whether the game is paused.
void BindGridPause();

/// What the screens of the loaded play scene decide, for the runner's report: "paused", "result_popup",
/// "new_record" (the result's marker), "weekly_rank" (null until the rank arrives) and "video_continues"
/// (continues a video paid for). Null when no play scene is loaded.
nlohmann::ordered_json Report();
} // namespace PlayScreens

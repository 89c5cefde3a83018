#pragma once
// The pieces LobyScene::Build puts together that fill a file of their own: the two weekly boards on their
// slider (LobySceneBoards.cpp) and the popups (LobyScenePopups.cpp); and the way every button of the lobby
// reaches the lobby's controller.

#include "client/screens/MenuController.h"
#include "engine/core/Ref.h"

#include <functional>

namespace pv
{
class SceneObject;
}

namespace LobySceneParts
{
/// Runs a method of the lobby's controller, if it still exists.
template <class Fn>
std::function<void()> OnLobby(const pv::Ref<GameCore::MenuController>& lobby, Fn fn)
{
    return [lobby, fn]
    {
        if (GameCore::MenuController* menu = lobby.Get())
            fn(*menu);
    };
}

/// The weekly top five of both modes on a slider with its two arrows, as "TopRanking" under `canvas`.
pv::SceneObject& AddTopRanking(pv::SceneObject& canvas, const pv::Ref<GameCore::MenuController>& lobby);

/// The settings, credit, mode-selection, exit, update and review popups under `canvas`, each held by its
/// field of `controller` and hidden.
void AddPopups(pv::SceneObject& canvas, GameCore::MenuController& controller);
} // namespace LobySceneParts

/*
 * Finds the round controller by tag; a missing object or component both give nullptr.
 */
#include "client/game/SceneLookups.h"

#include "client/game/GameManager.h"

GameManager* SceneLookups::FindGameManager(const pv::Engine& engine)
{
    const pv::SceneObject* controller = engine.FindWithTag("GameController");
    return controller != nullptr ? controller->GetComponent<GameManager>() : nullptr;
}

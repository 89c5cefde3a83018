/*
 * Prepares the play scene for a StressDriver: once GamePlayScene has built it, the row timer is
 * held off, lasers stop interacting with the bar, and the driver receives the brick templates.
 */
#include "client/scenes/StressScene.h"

#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/scenes/GamePlayScene.h"
#include "client/scenes/PlayTemplates.h"
#include "client/scenes/StressDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

#include <vector>

namespace
{
/// Seconds that hold a timer off for longer than any run.
constexpr float kHeld = 1.0e9f;

void HoldRows(pv::Scene& scene)
{
    std::vector<pv::SceneObject*> roots;
    scene.GetRootObjects(roots);
    for (pv::SceneObject* root : roots)
    {
        // Looks at root objects only, so a GameManager on a child object would keep its normal
        // timer.
        if (auto* manager = root->GetComponent<GameManager>())
            manager->firstCreateTime = kHeld;
    }
}

void LetFreshLasersPassTheBar(pv::Engine& engine)
{
    // Starts from the play matrix and changes one pair, so the other layers interact as in a
    // normal game.
    pv::LayerMatrix matrix = GameLayers::PlayMatrix();
    matrix.SetInteracts(GameLayers::kLaser, GameLayers::kBar, false);
    pv::PhysicsWorld::Of(engine).SetLayerMatrix(matrix);
}
} // namespace

void StressScene::Build(pv::Scene& scene)
{
    GamePlayScene::Build(scene);
    pv::Engine& engine = scene.GetEngine();
    HoldRows(scene);
    LetFreshLasersPassTheBar(engine);
    auto& driver = scene.CreateObject("StressDriver").AddComponent<StressDriver>();
    driver.bricks = PlayTemplates::Make(engine).bricks;
}

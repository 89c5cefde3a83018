#include "client/runner/StressScene.h"

#include "client/effects/WarpingGrid.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/platform/AdManager.h"
#include "client/scenes/GamePlayScene.h"
#include "client/scenes/PlayLayout.h"
#include "client/scenes/PlayTemplates.h"
#include "client/runner/StressDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"

#include <vector>

namespace
{
/// Under the field's blocks (order 0 and up).
constexpr int kGridOrder = -10;
/// Seconds that hold a timer off for longer than any run.
constexpr float kHeld = 1.0e9f;

void HoldRows(pv::Scene& scene)
{
    std::vector<pv::SceneObject*> roots;
    scene.GetRootObjects(roots);
    for (pv::SceneObject* root : roots)
    {
        if (auto* manager = root->GetComponent<GameManager>())
            manager->firstCreateTime = kHeld;
    }
}

void LetFreshLasersPassTheBar(pv::Engine& engine)
{
    pv::LayerMatrix matrix = GameLayers::PlayMatrix();
    matrix.SetInteracts(GameLayers::kLaser, GameLayers::kBar, false);
    pv::PhysicsWorld::Of(engine).SetLayerMatrix(matrix);
}
/// The backdrop: the warping grid over the field, behind everything else, with its ring of 300 line sprites.
WarpGrid::WarpingGrid& AddGrid(pv::Scene& scene)
{
    auto& grid = scene.CreateObject("WarpingGrid").AddComponent<WarpGrid::WarpingGrid>();
    grid.size = {-PlayLayout::kViewHalfWidth, -PlayLayout::kViewHeight * 0.5f,
                 2.0f * PlayLayout::kViewHalfWidth, PlayLayout::kViewHeight};
    grid.spacing = {0.7f, 0.7f};
    grid.minLineWidth = 0.02f;
    grid.maxLineWidth = 0.04f;
    grid.lineTemplate = pv::Template("GridLine",
                                     [](pv::SceneObject& root)
                                     {
                                         auto& sprite = root.AddComponent<pv::SpriteRenderer>();
                                         sprite.SetSprite("white");
                                         sprite.SetSize({2.0f, 1.0f});
                                         sprite.SetSortingOrder(kGridOrder);
                                     });
    return grid;
}

/// The play scene's own grid when it has one, else a grid of the stress scene's own.
WarpGrid::WarpingGrid& FindOrAddGrid(pv::Scene& scene)
{
    std::vector<pv::SceneObject*> roots;
    scene.GetRootObjects(roots);
    for (pv::SceneObject* root : roots)
    {
        if (auto* grid = root->GetComponent<WarpGrid::WarpingGrid>())
            return *grid;
    }
    return AddGrid(scene);
}

/// The advertising manager, which asks for the banner at its start.
void AddAdvertising(pv::Scene& scene)
{
    scene.CreateObject("AdManager").AddComponent<AdManager>();
}
} // namespace

void StressScene::Build(pv::Scene& scene)
{
    GamePlayScene::Build(scene);
    pv::Engine& engine = scene.GetEngine();
    HoldRows(scene);
    LetFreshLasersPassTheBar(engine);
    WarpGrid::WarpingGrid& grid = FindOrAddGrid(scene);
    AddAdvertising(scene);
    auto& driver = scene.CreateObject("StressDriver").AddComponent<StressDriver>();
    driver.grid = &grid;
    const PlayTemplates templates = PlayTemplates::Make(engine);
    driver.bricks = templates.bricks;
    driver.brickWeights = templates.brickWeights;
}

#include "client/scenes/GameScenes.h"

#include "client/scenes/GamePlayScene.h"
#include "engine/core/Engine.h"

void GameScenes::RegisterGameScenes(pv::Engine& engine)
{
    engine.RegisterScene(GamePlayScene::kName, GamePlayScene::Build);
}

#include "client/scenes/GameScenes.h"

#include "client/scenes/GamePlayScene.h"
#include "client/scenes/LobyScene.h"
#include "engine/core/Engine.h"

void GameScenes::RegisterGameScenes(pv::Engine& engine)
{
    engine.RegisterScene(GamePlayScene::kName, GamePlayScene::Build);
    engine.RegisterScene(LobyScene::kName, LobyScene::Build);
}

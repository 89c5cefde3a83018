/*
 * Gives the engine a name and a builder function for the scenes a run can open. GameRunner calls
 * it before its first load, which finds the scene by name.
 */
#include "client/scenes/GameScenes.h"

#include "client/scenes/GamePlayScene.h"
#include "client/scenes/LoadingScenes.h"
#include "client/scenes/LobyScene.h"
#include "client/scenes/StageListScene.h"
#include "client/scenes/StagePlayScene.h"
#include "client/screens/ScreenText.h"
#include "engine/core/Engine.h"

void GameScenes::RegisterGameScenes(pv::Engine& engine)
{
    ScreenText::UseForDesktopServices();
    engine.RegisterScene(GamePlayScene::kName, GamePlayScene::Build);
    engine.RegisterScene(LobyScene::kName, LobyScene::Build);
    // The two loading scenes share one internal builder and differ in the mode they pass to it.
    engine.RegisterScene(LoadingScenes::kChallengeName, LoadingScenes::BuildChallengeMode);
    engine.RegisterScene(LoadingScenes::kTimeAttackName, LoadingScenes::BuildTimeAttackMode);
    engine.RegisterScene(StageListScene::kName, StageListScene::Build);
    engine.RegisterScene(StagePlayScene::kName, StagePlayScene::Build);
}

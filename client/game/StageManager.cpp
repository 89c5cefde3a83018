/*
 * Each creation resets the chosen stage, even by a copy that then destroys itself.
 */
#include "client/game/StageManager.h"

#include "engine/core/SceneObject.h"

void StageManager::OnCreate()
{
    StageNumber = 0;
    if (s_instance && s_instance != this)
    {
        GetObject().Destroy();
        return;
    }
    s_instance = this;
    GetObject().SurviveSceneLoads();
}

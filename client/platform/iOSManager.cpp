#include "client/platform/iOSManager.h"

#include "engine/core/Engine.h"

#include <stdexcept>
#include <string>

iOSManager& iOSManager::Instance()
{
    if (iOSManager* kept = _Instance.Get(); kept && !kept->IsDestroying())
        return *kept;
    pv::Engine* engine = pv::Engine::Current();
    if (!engine)
        throw std::logic_error("iOSManager::Instance needs a running engine");
    iOSManager* found = engine->FindObjectOfType<iOSManager>();
    if (!found)
        found = &engine->CreateObject(std::string(kObjectName)).AddComponent<iOSManager>();
    _Instance = found;
    return *found;
}

void iOSManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
}

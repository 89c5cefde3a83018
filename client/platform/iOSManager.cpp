/*
 * Hands out the kept manager, or has CSingletonScene supply one and remembers it; OnCreate makes
 * its object outlive scene changes.
 */
#include "client/platform/iOSManager.h"

#include "client/core/CSingletonScene.h"

#include <stdexcept>
#include <string>

iOSManager& iOSManager::Instance()
{
    // A manager already being destroyed counts as none.
    if (iOSManager* kept = _Instance.Get(); kept && !kept->IsDestroying())
        return *kept;
    iOSManager* found = CSingletonScene<iOSManager>::newInstance();
    if (!found)
        throw std::logic_error("iOSManager::Instance needs a running engine");
    _Instance = found;
    return *found;
}

void iOSManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
}

/*
 * Switches scenes by name and passes text parameters along in one shared map, which each load
 * replaces before it asks the running engine for the scene.
 */
#include "client/core/CScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace
{
void LoadByName(const std::string& sceneName)
{
    pv::Engine* engine = pv::Engine::Current();
    if (!engine)
    {
        pv::Log::Error("CScene::Load(\"" + sceneName + "\"): no engine is running");
        return;
    }
    engine->LoadScene(sceneName); // an unknown name is logged by the engine
}
} // namespace

void CScene::Load(const std::string& sceneName, std::shared_ptr<Parameters> newParameters)
{
    // Null leaves no map at all; the old one is gone even if no engine is running.
    parameters = std::move(newParameters);
    LoadByName(sceneName);
}

void CScene::Load(const std::string& sceneName, const std::string& paramKey, const std::string& paramValue)
{
    parameters = std::make_shared<Parameters>(Parameters{{paramKey, paramValue}});
    LoadByName(sceneName);
}

std::string CScene::GetParam(const std::string& paramKey)
{
    if (!parameters)
        return "";
    const auto it = parameters->find(paramKey);
    // A missing key reads the same as a stored empty text.
    return it == parameters->end() ? std::string() : it->second;
}

void CScene::SetParam(const std::string& paramKey, const std::string& paramValue)
{
    // Without a map, the write below would dereference null.
    if (!parameters)
        parameters = std::make_shared<Parameters>();
    (*parameters)[paramKey] = paramValue;
}

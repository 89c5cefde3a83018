#include "client/runner/PlayStateProbe.h"

#include "client/game/GameOverChecker.h"
#include "client/game/StagePlayManager.h"
#include "client/runner/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace
{
/// The first T on an object of the loaded scenes, active or not.
template <class T>
T* FirstOfLoadedScenes(const pv::Engine& engine)
{
    T* found = nullptr;
    engine.ForEachObject(
        [&found](pv::SceneObject& object)
        {
            if (found == nullptr)
                found = object.GetComponent<T>();
        });
    return found;
}

/// The held T while the plain lookup would find it (active, not being destroyed), else that lookup.
template <class T>
T* Findable(const pv::Engine& engine, const pv::Ref<T>& held)
{
    T* t = held.Get();
    if (t == nullptr)
        return nullptr; // none in the scene since it was loaded
    if (t->GetObject().IsActiveInHierarchy() && !t->GetObject().IsDestroying() && !t->IsDestroying())
        return t;
    return engine.FindObjectOfType<T>();
}
} // namespace

void PlayStateProbe::OnSceneLoaded(pv::Scene& scene)
{
    (void)scene;
    m_stale = true;
}

void PlayStateProbe::Refresh()
{
    if (!m_stale || m_engine == nullptr)
        return;
    m_stale = false;
    m_stage = FirstOfLoadedScenes<StagePlayManager>(*m_engine);
    m_checker = FirstOfLoadedScenes<GameOverChecker>(*m_engine);
}

const StagePlayManager* PlayStateProbe::Stage()
{
    Refresh();
    return m_engine != nullptr ? Findable(*m_engine, m_stage) : nullptr;
}

const GameOverChecker* PlayStateProbe::Checker()
{
    Refresh();
    return m_engine != nullptr ? Findable(*m_engine, m_checker) : nullptr;
}

std::string_view PlayStateProbe::State()
{
    return RunReport::GameState(Stage(), Checker());
}

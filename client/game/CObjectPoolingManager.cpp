/*
 * Hands out lasers from a list of reusable copies, so firing normally reactivates an old object
 * instead of cloning one. OnCreate fills the list with inactive copies; UseAPooledObject places
 * and activates the first inactive one, and InactivateAGameObjectInPool returns a laser to the
 * pool by switching it off. Being inactive is the sole mark of a free laser, so no separate free
 * list has to be kept in step.
 */
#include "client/game/CObjectPoolingManager.h"

#include "client/game/GameStats.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>

CObjectPoolingManager* CObjectPoolingManager::instance()
{
    if (!_instance)
    {
        if (pv::Engine* engine = pv::Engine::Current())
            _instance = engine->FindObjectOfType<CObjectPoolingManager>();
    }
    return _instance.Get();
}

void CObjectPoolingManager::OnCreate()
{
    // The first pool to claim the shared reference keeps it; a later one still fills its own list
    // but is not returned by instance().
    if (!_instance)
        _instance = this;
    // Room for twice the starting size, 40 entries with the default 20, lets the list grow for a
    // while without reallocating.
    poolingObjectsList.reserve(static_cast<std::size_t>(poolMaxSize) * 2);
    for (std::int32_t i = 0; i < poolMaxSize; ++i)
    {
        if (pv::SceneObject* copy = MakeCopy(GetTransform().GetPosition(), 0.0f))
        {
            copy->SetActive(false);
            poolingObjectsList.emplace_back(copy);
        }
    }
}

pv::SceneObject* CObjectPoolingManager::MakeCopy(const pv::Vector3& position, float rotation)
{
    return GetEngine().Clone(poolingTargetObejct, position, rotation, &GetObject());
}

pv::SceneObject* CObjectPoolingManager::UseAPooledObject(const pv::Vector3& position, float rotation)
{
    // Walked by index: callers may take lasers while the list grows.
    for (std::size_t i = 0; i < poolingObjectsList.size(); ++i)
    {
        pv::SceneObject* pooled = poolingObjectsList[i].Get();
        // A reference whose object is gone stays in the list as an empty entry and is skipped.
        if (pooled == nullptr)
            continue;
        if (!pooled->IsActiveInHierarchy())
        {
            // Reuse restarts the count, while growth below leaves it as it is. With 20 active
            // lasers and a count of 0, the last one brings it to 20, which logs the message before
            // a copy is made.
            poolCounter = 0;
            pooled->GetTransform().SetPosition(position);
            pooled->GetTransform().SetRotation(rotation);
            pooled->SetActive(true);
            ++GameStats::lasersFired;
            return pooled;
        }
        ++poolCounter;
        if (poolCounter == static_cast<std::int32_t>(poolingObjectsList.size()))
            pv::Log::Info("ERROR - 레이저 수가 최대 값 초과 : " + std::to_string(poolCounter));
    }
    // No inactive laser was found, so the new copy gets its placement from the clone call and
    // joins the list for later reuse.
    pv::SceneObject* copy = MakeCopy(position, rotation);
    if (copy == nullptr)
        return nullptr;
    poolingObjectsList.emplace_back(copy);
    ++GameStats::lasersFired;
    return copy;
}

void CObjectPoolingManager::InactivateAGameObjectInPool(const pv::SceneObject& obj)
{
    for (const pv::Ref<pv::SceneObject>& pooled : poolingObjectsList)
    {
        if (pooled == &obj)
        {
            pooled->SetActive(false);
            return;
        }
    }
}

int CObjectPoolingManager::CountActive() const
{
    int active = 0;
    for (const pv::Ref<pv::SceneObject>& pooled : poolingObjectsList)
    {
        if (const pv::SceneObject* object = pooled.Get(); object != nullptr && object->IsActiveInHierarchy())
            ++active;
    }
    return active;
}

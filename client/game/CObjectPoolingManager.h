#pragma once
// The pool of laser objects. It makes poolMaxSize copies of the laser template at creation and grows by one
// copy whenever every pooled laser is in use; lasers are reused, never destroyed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <vector>

namespace pv
{
class SceneObject;
}

class CObjectPoolingManager : public pv::Component
{
public:
    /// The laser template.
    pv::Template poolingTargetObejct;
    /// Copies made at creation.
    std::int32_t poolMaxSize = 20;
    /// Every pooled laser, in creation order; it only grows.
    std::vector<pv::Ref<pv::SceneObject>> poolingObjectsList;
    /// Active lasers passed over since the last reuse.
    std::int32_t poolCounter = 0;

    /// The pool: the one held, else the pool object of the scene.
    static CObjectPoolingManager* instance();
    /// An active laser placed at the position with the rotation (degrees).
    pv::SceneObject* UseAPooledObject(const pv::Vector3& position, float rotation);
    /// Deactivates the pooled object that is obj; an object not in the pool is left alone.
    void InactivateAGameObjectInPool(const pv::SceneObject& obj);
    /// Pooled lasers active now.
    int CountActive() const;

    void OnCreate() override;

private:
    pv::SceneObject* MakeCopy(const pv::Vector3& position, float rotation);

    static inline pv::Ref<CObjectPoolingManager> _instance;
};

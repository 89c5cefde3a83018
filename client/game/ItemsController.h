#pragma once
// A falling item dropped by an enemy: one of three kinds, drawn at random when it starts, falling straight
// down until its first trigger contact (the bar catches it, or the catch area under the bar removes it).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace pv
{
class Body;
class SpriteRenderer;
} // namespace pv

class ItemsController : public pv::Component
{
public:
    enum class ItemType
    {
        TwoLasers = 0,
        ShootingModule = 1,
        ExtendSwipeBar = 2
    };

    /// Sprite names of the three kinds.
    std::string spriteTwoLaser;
    std::string spriteShootingModule;
    std::string spriteExtendBar;
    ItemType itemType = ItemType::TwoLasers;
    /// Falling speed, units per second.
    float speed = 2.5f;

    void OnStart() override;
    void OnTriggerEnter(const pv::TriggerContact& contact) override;
};

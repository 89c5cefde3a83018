#pragma once
// The arrow of a brick that may become a laser item. It picks the turret's direction when the brick is made
// and keeps its picture hidden until the brick turns into a laser item.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class Brick;

class LaserItemController : public pv::Component
{
public:
    /// Sprite names of the two directions.
    std::string laserItemSpriteUpDown;
    std::string laserItemSpriteLeftRight;
    /// The brick this item belongs to (the parent object).
    pv::Ref<Brick> parentBrick;

    void OnCreate() override;
};

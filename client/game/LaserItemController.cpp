/*
 * Draws one of two directions at random when a brick's arrow is created, sets the matching sprite
 * while it is hidden and tells the parent brick.
 */
#include "client/game/LaserItemController.h"

#include "client/game/Brick.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

void LaserItemController::OnCreate()
{
    parentBrick = GetObject().GetComponentInParent<Brick>();
    pv::SpriteRenderer* sprite = GetObject().GetComponent<pv::SpriteRenderer>();
    if (sprite != nullptr)
        sprite->SetEnabled(false);
    // One draw serves both sprite and brick, so the two agree; the brick gets its direction even
    // without a sprite.
    const bool leftRight = GetEngine().GetRandom().Range(0, 2) == 1;
    if (sprite != nullptr)
        sprite->SetSprite(leftRight ? laserItemSpriteLeftRight : laserItemSpriteUpDown, "arrow");
    if (Brick* brick = parentBrick.Get())
        brick->laserDirection =
            leftRight ? Brick::LaserItemDirection::LeftRight : Brick::LaserItemDirection::UpDown;
}

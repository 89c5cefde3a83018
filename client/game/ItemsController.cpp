/*
 * Gives a dropped item its kind, tag, picture and downward velocity when it starts, and destroys
 * it at its first trigger contact, whatever it touched.
 */
#include "client/game/ItemsController.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/render/SpriteRenderer.h"

void ItemsController::OnStart()
{
    // The draw overwrites an itemType set before the start. It has to stay within 0 to 2, since
    // the switch has no default.
    itemType = static_cast<ItemType>(GetEngine().GetRandom().Range(0, 3));
    pv::SceneObject& object = GetObject();
    const std::string* sprite = &spriteTwoLaser;
    switch (itemType)
    {
    case ItemType::TwoLasers:
        object.SetTag("Item_twoLasers");
        break;
    case ItemType::ShootingModule:
        object.SetTag("Item_shootingModule");
        sprite = &spriteShootingModule;
        break;
    case ItemType::ExtendSwipeBar:
        object.SetTag("Item_extendBar");
        sprite = &spriteExtendBar;
        break;
    }
    if (auto* renderer = object.GetComponent<pv::SpriteRenderer>())
        renderer->SetSprite(*sprite, "circle");
    if (auto* body = object.GetComponent<pv::Body>())
        body->SetVelocity(pv::Vector2{0.0f, -1.0f} * speed);
}

void ItemsController::OnTriggerEnter(const pv::TriggerContact& contact)
{
    (void)contact;
    // Further contacts can arrive while the destruction is still pending; they must not ask for it
    // again.
    if (!GetObject().IsDestroying())
        GetObject().Destroy();
}

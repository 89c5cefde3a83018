/*
 * Takes a brick from its first number to its removal. Contacts that hurt it end in TakeHits or
 * BombExecution; both flash, may break the brick, then finish in AfterHit. DisableBricks scores
 * the break behind m_broken and picks one of two ends: DestroyBricks strips the brick and removes
 * it after a delay, or ChangeToLaserTurret keeps it as an item until BeforeStep hands it to
 * DestroyBricks. The count of broken bricks is shared by all of them, so the order of breaking
 * decides which one becomes an item.
 */
#include "client/game/Brick.h"

#include "client/effects/AudioPlayer.h"
#include "client/effects/CameraShake.h"
#include "client/effects/ExplosionEffect.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/Laser.h"
#include "client/game/SceneLookups.h"
#include "client/game/ScoreManager.h"
#include "client/game/TurretLaserController.h"
#include "engine/core/Collision.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

#include <algorithm>
#include <string>

namespace
{
constexpr std::size_t kLabelChild = 0;
constexpr std::size_t kLookChild = 1;
constexpr std::size_t kArrowChild = 2;
constexpr float kFlashSeconds = 0.2f;
constexpr float kFlashRemovalSeconds = 1.0f;
constexpr float kVanishSeconds = 1.0f;
const pv::Vector3 kFlashScale{1.2f, 1.25f, 0.0f};

// Gives null when the object has too few children, so callers must test the result.
pv::SceneObject* ChildAt(pv::SceneObject& object, std::size_t index)
{
    return index < object.GetChildCount() ? &object.GetChild(index) : nullptr;
}
} // namespace

// ---- tables --------------------------------------------------------------------------------------------

pv::Color Brick::ColourFor(int draw)
{
    switch (draw)
    {
    case 1:
        return {1.0f, 0.7f, 0.55f, 0.7f};
    case 2:
        return {0.55f, 1.0f, 0.7f, 0.7f};
    case 3:
        return {0.7f, 0.55f, 1.0f, 0.7f};
    // A draw of 4 lands here, as does any value outside 1 to 3.
    default:
        return {0.5f, 0.72f, 0.7f, 0.7f};
    }
}

std::int32_t Brick::NumberFor(std::int32_t rowNumber, int draw)
{
    // Row 20 with a draw of 1 gives 2; with a draw of 5 it stays 20. Row 25 stays 25 whatever the
    // draw.
    const bool tenth = rowNumber % 10 == 0 && draw < 2;
    return tenth ? rowNumber / 10 : rowNumber;
}

// ---- life ----------------------------------------------------------------------------------------------

void Brick::OnCreate()
{
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    SceneLookups::HoldFromMainCamera(m_CameraShake, GetEngine());
    // The reference is static, so one lookup serves all bricks for as long as it stays valid.
    if (!GAME_MANAGER)
        GAME_MANAGER = SceneLookups::FindGameManager(GetEngine());
    pv::SceneObject& object = GetObject();
    m_sprite = object.GetComponent<pv::SpriteRenderer>();
    m_flashes.reserve(4);
    if (pv::SceneObject* label = ChildAt(object, kLabelChild))
        textBox = label->GetComponent<pv::TextLabel>();
    if (!Turret)
        Turret = object.GetComponentInChildren<TurretLaserController>(true);
}

void Brick::OnStart()
{
    pv::Random& random = GetEngine().GetRandom();
    pv::TextLabel* label = textBox.Get();
    if (label != nullptr && m_sprite)
        label->SetSortingLayer(m_sprite->GetSortingLayer());
    m_colour = ColourFor(random.Range(1, 5));
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetColor(m_colour);
    const std::int32_t row = GameManager::blockCounter;
    // The second random draw is made on multiples of 10 only; other rows use the row number as it
    // is.
    myNumber = row % 10 == 0 ? NumberFor(row, random.Range(0, 10)) : row;
    ShowNumber();
    StartMarching(GameManager::firstMove);
}

void Brick::ShowNumber()
{
    if (pv::TextLabel* label = textBox.Get())
        label->SetText(std::to_string(myNumber));
}

void Brick::BeforeStep()
{
    if (!IsLaserItem())
        return;
    // The first two steps raise the count to 1 and 2; the third finds 2 and removes the item.
    if (willbeDestroy < 2)
    {
        ++willbeDestroy;
        return;
    }
    DestroyBricks();
    willbeDestroy = 0;
}

void Brick::HurryDown(float interval)
{
    // DisableBricks sets m_broken for laser items too, so they keep their old pace.
    if (m_broken || !GetObject().IsActiveInHierarchy())
        return;
    MarchEvery(interval);
}

bool Brick::IsLaserItem() const
{
    const pv::SceneObject* arrow = ChildAt(GetObject(), kArrowChild);
    const pv::SpriteRenderer* sprite = arrow != nullptr ? arrow->GetComponent<pv::SpriteRenderer>() : nullptr;
    // The arrow's renderer is the sign of an item, not the tag: DestroyBricks hides the arrow but
    // leaves the tag in place.
    return sprite != nullptr && sprite->IsActiveAndEnabled();
}

// ---- hits ----------------------------------------------------------------------------------------------

void Brick::OnCollisionEnter(const pv::Collision& collision)
{
    const pv::SceneObject* other = collision.other.Get();
    if (other == nullptr)
        return;
    if (other->CompareTag(Laser::kBouncedTag))
    {
        const Laser* laser = other->GetComponent<Laser>();
        // A bounced object without a Laser component takes 0 off, yet still flashes and sounds.
        TakeHits(laser != nullptr ? LaserHits(*laser) : 0, true);
    }
    else if (other->CompareTag("LaserModule"))
    {
        TakeHits(1, true);
    }
}

void Brick::OnTriggerEnter(const pv::TriggerContact& contact)
{
    const pv::SceneObject* other = contact.other.Get();
    if (other == nullptr)
        return;
    if (other->CompareTag("Bomb"))
        BombExecution();
    if (other->CompareTag("TurretLaser"))
        TakeHits(1, false);
    if (other->CompareTag(Laser::kBouncedTag) || other->CompareTag("LaserModule"))
    {
        // The tag alone is not enough, since it outlives the item. DestroyBricks deactivates the
        // arrow, so an item waiting for removal no longer fires.
        const pv::SceneObject* arrow = ChildAt(GetObject(), kArrowChild);
        if (GetObject().CompareTag("LaserItem") && arrow != nullptr && arrow->IsActiveSelf() &&
            GetObject().IsActiveInHierarchy())
            FireTurret();
    }
}

std::int32_t Brick::LaserHits(const Laser& laser) const
{
    return eDamage == EBlockDamage::Single ? 1 : LevelValue(laser.myLevel);
}

void Brick::BombExecution()
{
    CallEffector();
    DisableBricks();
    AfterHit();
}

void Brick::TakeHits(std::int32_t hits, bool breakBelowOne)
{
    // The flash must come before the break, because DestroyBricks deactivates the children and
    // AfterHit needs m_lastFlash. Five hits on a number of 3 leave -2 and break the brick. The
    // beam takes one hit at a time, so it cannot carry a positive number past 0.
    CallEffector();
    myNumber -= hits;
    ShowNumber();
    // Laser and module hits break below 1; the turret beam only at exactly 0, so a brick already at 0 or
    // below does not break again under it.
    if (breakBelowOne ? myNumber < 1 : myNumber == 0)
        DisableBricks();
    AfterHit();
}

void Brick::AfterHit()
{
    if (!GetObject().IsActiveInHierarchy())
        return;
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(hitSound);
    // The flash is passed by value, so each timer keeps its own while m_lastFlash moves on. The
    // handle names the newest timer only; earlier ones run to their end.
    destroyEffectSequence = StartSequence(RemoveFlash(m_lastFlash));
}

void Brick::CallEffector()
{
    pv::SceneObject& object = GetObject();
    // Flash copies are deactivated after their second, never destroyed before the brick; one of them that has
    // gone out is shown again rather than a new copy made.
    pv::SceneObject* flash = ReusableFlash();
    // The list grows only when no hidden copy is left. Hits at 0, 0.3 and 0.6 seconds make three
    // copies; one at 1.2 seconds reuses the first, hidden at 1.0.
    if (flash == nullptr)
    {
        flash = GetEngine().Clone(hitEffector, object.GetTransform().GetPosition(), 0.0f, &object);
        if (flash != nullptr)
            m_flashes.emplace_back(flash);
    }
    // Stored even when null, so that AfterHit does not start a timer for the flash of an earlier
    // hit.
    m_lastFlash = flash;
    if (flash == nullptr)
        return;
    pv::TweenManager& tweens = GetEngine().GetTweens();
    tweens.ScaleTo(*flash, kFlashScale, kFlashSeconds);
    if (auto* sprite = flash->GetComponent<pv::SpriteRenderer>())
    {
        // Brings back the alpha that the last fade took to 0; without it a reused flash would stay
        // invisible.
        sprite->SetColor(m_colour);
        tweens.FadeTo(*sprite, 0.0f, kFlashSeconds);
    }
}

pv::SceneObject* Brick::ReusableFlash()
{
    for (const pv::Ref<pv::SceneObject>& ref : m_flashes)
    {
        pv::SceneObject* flash = ref.Get();
        if (flash == nullptr || flash->IsActiveSelf())
            continue;
        // Tweens are ended before the reset, or one still running could overwrite it. The scale
        // goes back to rest so that the flash can grow again.
        GetEngine().GetTweens().KillTweensOf(*flash);
        flash->GetTransform().SetLocalScale(m_flashRestScale);
        flash->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        flash->SetActive(true);
        return flash;
    }
    return nullptr;
}

pv::Sequence Brick::RemoveFlash(pv::Ref<pv::SceneObject> flash)
{
    co_await pv::WaitSeconds(kFlashRemovalSeconds);
    if (pv::SceneObject* object = flash.Get())
        object->SetActive(false);
}

void Brick::FireTurret()
{
    if (TurretLaserController* turret = Turret.Get())
        turret->ShowTurretLaser(laserDirection == LaserItemDirection::LeftRight);
}

// ---- breaking ------------------------------------------------------------------------------------------

void Brick::DisableBricks()
{
    if (m_broken)
        return; // several hits in one step, or a bomb on a laser item
    // Stays true for a laser item as well, so a brick scores and counts once.
    m_broken = true;
    ScoreManager::AddScore("Brick", brickClashScore);
    ++GameManager::destroyedBricks;
    ++GameStats::bricksBroken;
    if (CameraShake* shake = m_CameraShake.Get())
        shake->Begin(0.05f, 0.05f);
    const pv::Vector3 at = GetTransform().GetPosition();
    if (const ExplosionEffect* effect = GetObject().GetComponent<ExplosionEffect>())
        effect->SpawnExplosion({at.x, at.y}, ExplosionEffect::kRandomHue);
    if (GetObject().IsActiveInHierarchy())
    {
        if (AudioPlayer* audio = m_Audio.Get())
            audio->PlayInstance(explosionSound);
    }
    // The count already includes this brick: with itemDropNumber 5, the 5th and 10th bricks broken
    // become items. Testing for 0 first keeps the remainder from dividing by zero.
    if (itemDropNumber != 0 && GameManager::destroyedBricks % itemDropNumber == 0)
        ChangeToLaserTurret();
    else
        DestroyBricks();
    GameManager::VibrateExecution(7);
}

void Brick::DisableSolidCollider()
{
    pv::SceneObject& object = GetObject();
    // The polygon is looked for only when there is no box, so a brick with both would keep its
    // polygon solid.
    if (auto* box = object.GetComponent<pv::BoxCollider>())
        box->SetEnabled(false);
    else if (auto* polygon = object.GetComponent<pv::PolygonCollider>())
        polygon->SetEnabled(false);
}

void Brick::DestroyBricks()
{
    // Reached straight from a break, or from BeforeStep when an item's time is up. The object
    // itself stays active until RemoveAfterVanish, so AfterHit can still play the hit sound after
    // a breaking hit.
    StopMarching();
    StopSequence(destroyEffectSequence);
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetSprite(nullptr);
    DisableSolidCollider();
    GetObject().ForEachChild([](pv::SceneObject& child) { child.SetActive(false); });
    StartSequence(RemoveAfterVanish());
}

pv::Sequence Brick::RemoveAfterVanish()
{
    co_await pv::WaitSeconds(kVanishSeconds);
    // Leaves the registry while the object still exists.
    LeaveRegistry();
    GetObject().Destroy();
}

void Brick::ChangeToLaserTurret()
{
    pv::SceneObject& object = GetObject();
    // OnTriggerEnter looks for this tag, and the layer decides what the item meets: in PlayMatrix
    // bounced and split lasers, module shots and bombs, but not turret beams. Marching is not
    // stopped here, because BeforeStep counts the item's rows.
    object.SetTag("LaserItem");
    object.SetLayer(GameLayers::kLaserItem);
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetSprite(nullptr);
    // With a trigger in place of the solid collider, lasers pass through and arrive in
    // OnTriggerEnter, so they fire the turret instead of taking hits off the number.
    DisableSolidCollider();
    object.AddComponent<pv::CircleCollider>(kLaserItemRadius).SetTrigger(true);
    for (const std::size_t child : {kLabelChild, kLookChild})
    {
        if (pv::SceneObject* part = ChildAt(object, child))
            part->SetActive(false);
    }
    // Only the arrow's renderer is switched on; the arrow object must already be active for the
    // item to show and fire.
    if (pv::SceneObject* arrow = ChildAt(object, kArrowChild))
    {
        if (auto* sprite = arrow->GetComponent<pv::SpriteRenderer>())
            sprite->SetEnabled(true);
    }
    ++GameStats::laserItems;
}

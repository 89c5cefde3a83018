/*
 * Runs the player's bar: its visibility, its item effects and the splitting of lasers. OnUpdate
 * polls GameManager's static flags to show or hide the bar. A trigger contact is sorted by tag to
 * one of three catch methods; the two timed effects share itemSequence, which ReturnSequence fills
 * to undo them after the wait, while the laser item acts at once on the pooled lasers. The flags
 * isExtendItem and isShootingModule must change together with the matching animation parameters,
 * since a catch decides from the flags alone what to switch.
 */
#include "client/game/SwipeBarController.h"

#include "client/effects/AudioPlayer.h"
#include "client/effects/ExplosionEffect.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/Laser.h"
#include "client/game/SceneLookups.h"
#include "client/game/ShootingModuleController.h"
#include "engine/core/Animator.h"
#include "engine/core/Collision.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

#include <cmath>

namespace
{
// Sine and cosine of 45 degrees, used to weigh forward and sideways motion equally when a laser is
// split.
constexpr float kDiagonal = 0.70710677f;
constexpr pv::Color kRandomHues{0.0f, 0.0f, 0.0f, 1.0f};
} // namespace

void SwipeBarController::OnCreate()
{
    m_capsule = GetObject().GetComponent<pv::CapsuleCollider>();
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
}

void SwipeBarController::OnStart()
{
    anim = GetObject().GetComponent<pv::Animator>();
}

void SwipeBarController::Play(const std::shared_ptr<const pv::AudioClip>& clip)
{
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(clip);
}

void SwipeBarController::SetAnim(std::string_view parameter, bool value)
{
    if (pv::Animator* animator = anim.Get())
        animator->SetBool(parameter, value);
}

// ---- every frame -----------------------------------------------------------------------------------------

void SwipeBarController::OnUpdate()
{
    timer += GetEngine().GetClock().GetDeltaTime();
    // Runs on every frame while the count stands at 1. It comes before the game-over test, so
    // hiding wins when both hold in one frame.
    if (GameManager::isGameContinuedCount == 1)
        ShowBar(true);
    if (GameManager::isGameOver)
    {
        // Cleared at once, so that one game over gives one explosion. Code that reads the flag
        // later in the same frame sees false.
        GameManager::isGameOver = false;
        if (ExplosionEffect* effect = GetObject().GetComponent<ExplosionEffect>())
        {
            const pv::Vector3 at = GetTransform().GetPosition();
            effect->SpawnExplosion({at.x, at.y}, kRandomHues);
        }
        ShowBar(false);
    }
}

void SwipeBarController::ShowBar(bool show)
{
    // Only the collider and the children are switched. The bar's own object stays active, because
    // its OnUpdate has to keep running to bring the bar back.
    if (pv::CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(show);
    GetObject().ForEachChild(
        [show](pv::SceneObject& child)
        {
            if (child.IsActiveSelf() != show)
                child.SetActive(show);
        });
}

void SwipeBarController::UseBombInGame()
{
    const pv::Vector3 at = GetTransform().GetPosition();
    GetEngine().Clone(BombEffector, at, 0.0f);
    GetEngine().Clone(ShockWaveEffector, at, 0.0f);
}

// ---- contacts --------------------------------------------------------------------------------------------

void SwipeBarController::OnCollisionEnter(const pv::Collision& collision)
{
    (void)collision;
    Play(hitSound);
}

void SwipeBarController::OnTriggerEnter(const pv::TriggerContact& contact)
{
    // The reference is empty when the other object no longer exists, so it is tested before the
    // tags are read.
    const pv::SceneObject* other = contact.other.Get();
    if (other == nullptr)
        return;
    if (other->CompareTag(kExtendBarTag))
        CatchExtendBar();
    else if (other->CompareTag(kShootingModuleTag))
        CatchShootingModule();
    else if (other->CompareTag(kTwoLasersTag))
        CatchTwoLasers();
}

void SwipeBarController::CatchExtendBar()
{
    Play(gotItem);
    ++GameStats::itemsCaught;
    // The two timed effects exclude each other, so the modules are ended before the bar is
    // widened. They end through StopShooting here, but through ChangePosition(false) when their
    // time runs out.
    if (isShootingModule)
    {
        isShootingModule = false;
        if (ShootingModuleController* modules = shootingModuleCon.Get())
            modules->StopShooting();
        SetAnim(kModuleParameter, false);
    }
    if (isExtendItem)
    {
        // The running wait must be stopped, or it would end the effect early. Caught at 0 s and
        // again at 4 s, the effect lasts until 10 s, not 6 s.
        StopSequence(itemSequence);
        itemDuration = 6.0f;
    }
    else
    {
        isExtendItem = true;
        SetAnim(kExtendParameter, true);
    }
    itemSequence = StartSequence(ReturnSequence(itemDuration, kExtendBarTag));
}

void SwipeBarController::CatchShootingModule()
{
    Play(gotItem);
    ++GameStats::itemsCaught;
    if (isExtendItem)
    {
        isExtendItem = false;
        SetAnim(kExtendParameter, false);
    }
    if (isShootingModule)
    {
        // As with the wider bar, a repeat catch replaces the wait and does not add to it; the
        // modules are already in place and are not moved again.
        StopSequence(itemSequence);
        itemDuration = 6.0f;
    }
    else
    {
        isShootingModule = true;
        if (ShootingModuleController* modules = shootingModuleCon.Get())
            modules->ChangePosition(true);
        SetAnim(kModuleParameter, true);
    }
    itemSequence = StartSequence(ReturnSequence(itemDuration, kShootingModuleTag));
}

pv::Sequence SwipeBarController::ReturnSequence(float wait, std::string_view tag)
{
    // The tag is a view that must outlive this wait. The callers pass the class's constant tags,
    // which do; a view of a temporary string would dangle here.
    co_await pv::WaitSeconds(wait);
    if (tag == kExtendBarTag)
    {
        SetAnim(kExtendParameter, false);
        isExtendItem = false;
    }
    else if (tag == kShootingModuleTag)
    {
        if (ShootingModuleController* modules = shootingModuleCon.Get())
            modules->ChangePosition(false);
        SetAnim(kModuleParameter, false);
        isShootingModule = false;
    }
}

// ---- the two-lasers item ---------------------------------------------------------------------------------

void SwipeBarController::CatchTwoLasers()
{
    Play(gotItem);
    ++GameStats::itemsCaught;
    CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    // The sound and the catch count above happen even without a pool.
    if (pool == nullptr)
        return;
    // Walked by index while the pool grows; new lasers are on layer 15 and are not split again.
    for (std::size_t i = 0; i < pool->poolingObjectsList.size(); ++i)
    {
        pv::SceneObject* source = pool->poolingObjectsList[i].Get();
        if (source == nullptr || !source->IsActiveInHierarchy() ||
            source->GetLayer() != GameLayers::kBouncedLaser)
            continue;
        const Laser* sourceLaser = source->GetComponent<Laser>();
        if (sourceLaser == nullptr)
            continue;
        const pv::Vector3 position = source->GetTransform().GetPosition();
        const float rotation = source->GetTransform().GetRotation();
        const pv::Vector2 velocity = sourceLaser->GetNowVelocity();
        pv::SceneObject* left = pool->UseAPooledObject(position, rotation);
        pv::SceneObject* right = pool->UseAPooledObject(position, rotation);
        // ChangeNewLaser bends the velocity it reads back from the copy, so the source's velocity
        // has to be handed over first.
        for (pv::SceneObject* copy : {left, right})
        {
            if (Laser* laser = copy != nullptr ? copy->GetComponent<Laser>() : nullptr)
                laser->SetStartVelocity(velocity);
        }
        if (left != nullptr)
            ChangeNewLaser(*left, i, true);
        if (right != nullptr)
            ChangeNewLaser(*right, i, false);
        // Counts the source laser once, not its two copies.
        ++GameStats::lasersSplit;
    }
}

void SwipeBarController::ChangeNewLaser(pv::SceneObject& newLaser, std::size_t sourceIndex, bool left)
{
    // Gives a copy the source's colours, then turns its flight to one side. The source is named by
    // its index in the pool's list, so the list must not be reordered between the two calls.
    CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    Laser* laser = newLaser.GetComponent<Laser>();
    const pv::SceneObject* source = pool != nullptr ? pool->poolingObjectsList[sourceIndex].Get() : nullptr;
    if (laser == nullptr || source == nullptr)
        return;
    newLaser.SetLayer(GameLayers::kSplitLaser);
    newLaser.SetTag(Laser::kBouncedTag);
    const auto* sourceSprite = source->GetComponent<pv::SpriteRenderer>();
    if (auto* sprite = newLaser.GetComponent<pv::SpriteRenderer>();
        sprite != nullptr && sourceSprite != nullptr)
        sprite->SetColor(sourceSprite->GetColor());
    const auto* sourceTrail = source->GetComponent<pv::TrailRenderer>();
    if (auto* trail = newLaser.GetComponent<pv::TrailRenderer>(); trail != nullptr && sourceTrail != nullptr)
        trail->SetColors(sourceTrail->GetStartColor(), sourceTrail->GetEndColor());

    pv::Vector2 velocity = laser->GetNowVelocity();
    float& y = velocity.y;
    // Shifts a nearly level flight; vertical speeds beyond 0.5 either way stay as they are. A y of
    // -0.3 becomes -1.0 for the left copy and 0.4 for the right one, 0 becomes 1 and 0.2 becomes
    // 0.9 for both.
    if (y < 0.0f && y >= -0.5f)
        y = left ? y - 0.7f : y + 0.7f; // the right copy gets +0.7 and may turn upwards
    else if (y == 0.0f)
        y = 1.0f;
    else if (y > 0.0f && y <= 0.5f)
        y += 0.7f;
    const float radians = newLaser.GetTransform().GetRotation() * 3.14159265f / 180.0f;
    // The copy's own right-hand direction as a unit vector; at rotation 0 it is (1, 0).
    const pv::Vector2 rightAxis{std::cos(radians), std::sin(radians)};
    const float side = left ? -kDiagonal : kDiagonal;
    // With rotation 0 and velocity (0, 1), the left copy heads along (-0.707, 0.707), 45 degrees
    // off. The sideways part has a fixed length, so a longer velocity turns less: (0, 3) gives
    // about 18 degrees. Normalizing drops the length, and the laser's own speed sets the pace.
    const pv::Vector2 direction = (velocity * kDiagonal + rightAxis * side).Normalized();
    laser->SetStartVelocity(direction * laser->speed);
}

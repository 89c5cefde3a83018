/*
 * Runs an enemy's shots and its death. OnStart begins two things side by side, the Firing loop and
 * the march. A deadly contact goes through DestoryEnemies, which m_dead lets run once, then
 * DestoryGameObject, which stops both and strips the enemy, and last RemoveAfterDeath. The count
 * of destroyed enemies is shared by all of them and decides which death drops an item.
 */
#include "client/game/Enemy.h"

#include "client/effects/AudioPlayer.h"
#include "client/effects/CameraShake.h"
#include "client/effects/ExplosionEffect.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/Laser.h"
#include "client/game/SceneLookups.h"
#include "client/game/ScoreManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/Body.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

namespace
{
constexpr float kRemovalSeconds = 1.0f;
} // namespace

void Enemy::OnCreate()
{
    if (!GAME_MANAGER)
        GAME_MANAGER = SceneLookups::FindGameManager(GetEngine());
    SceneLookups::HoldFromMainCamera(m_CameraShake, GetEngine());
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    m_sprite = GetObject().GetComponent<pv::SpriteRenderer>();
}

void Enemy::OnStart()
{
    // The first shot waits a random time between 1 and 2 seconds; later waits are drawn between 1
    // and 4.
    shootLaserSequence = StartSequence(Firing(GetEngine().GetRandom().Range(1.0f, 2.0f)));
    StartMarching(GameManager::firstMove);
}

bool Enemy::SpriteVisible() const
{
    const pv::SpriteRenderer* sprite = m_sprite.Get();
    // A missing sprite counts as not visible, which ends the Firing loop.
    return sprite != nullptr && sprite->IsVisible();
}

pv::Sequence Enemy::Firing(float firstWait)
{
    float wait = firstWait;
    while (true)
    {
        co_await pv::WaitSeconds(wait);
        if (!SpriteVisible())
            co_return; // off screen when its timer fired: it never fires again
        // Drawn before the shot and used for the next round: a first wait of 1.5 and a draw of 3
        // put the shots at 1.5 and 4.5 seconds.
        shootingTime = GetEngine().GetRandom().Range(1.0f, 4.0f);
        if (isPossibleToshot)
            Shoot();
        wait = shootingTime;
    }
}

void Enemy::Shoot()
{
    CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    if (pool == nullptr)
        return;
    const pv::Vector3 at = GetTransform().GetPosition();
    const pv::SceneObject* muzzle = shotPoint.Get();
    // The muzzle gives only the height; x comes from the enemy itself. Without a muzzle the shot
    // starts at the enemy's centre.
    const float y = muzzle != nullptr ? muzzle->GetTransform().GetPosition().y : at.y;
    pv::SceneObject* laser = pool->UseAPooledObject({at.x, y, 0.0f}, 0.0f);
    if (laser == nullptr)
        return;
    // Pooled lasers are reused, so any velocity left on this one is cleared.
    if (pv::Body* body = laser->GetComponent<pv::Body>())
        body->SetVelocity({});
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(shotSound);
}

void Enemy::OnTriggerEnter(const pv::TriggerContact& contact)
{
    const pv::SceneObject* other = contact.other.Get();
    if (other == nullptr)
        return;
    // A bomb kills whatever tag this object has; the weapons below need it to be "Enemy".
    if (other->CompareTag("Bomb"))
    {
        DestoryEnemies();
        return;
    }
    const bool weapon = other->CompareTag(Laser::kBouncedTag) || other->CompareTag("LaserModule") ||
                        other->CompareTag("TurretLaser");
    if (weapon && GetObject().CompareTag("Enemy"))
        DestoryEnemies();
}

void Enemy::DestoryEnemies()
{
    // Split lasers often enter in the same step: one death only.
    if (m_dead)
        return;
    // Set before anything is scored or counted, so that a second contact returns at the test
    // above.
    m_dead = true;
    ++GameManager::destroyedEnemies;
    ++GameStats::enemiesDestroyed;
    ScoreManager::AddScore("Enemy", enemyClashScore);
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetSprite(nullptr);
    isPossibleToshot = false;
    const pv::Vector3 at = GetTransform().GetPosition();
    // The count already includes this enemy: with itemDropNumber 4, the 4th and 8th deaths drop an
    // item. The test for 0 guards the remainder.
    if (itemDropNumber != 0 && GameManager::destroyedEnemies % itemDropNumber == 0)
    {
        GetEngine().Clone(Items, at, 0.0f);
        ++GameStats::itemsDropped;
    }
    if (CameraShake* shake = m_CameraShake.Get())
        shake->Begin(0.125f, 0.175f);
    GameManager::VibrateExecution(10);
    if (GetObject().IsActiveInHierarchy())
    {
        if (AudioPlayer* audio = m_Audio.Get())
            audio->PlayInstance(explosionSound);
    }
    if (const ExplosionEffect* effect = GetObject().GetComponent<ExplosionEffect>())
        effect->SpawnExplosion({at.x, at.y}, ExplosionEffect::kRandomHue);
    DestoryGameObject();
}

void Enemy::DestoryGameObject()
{
    // The second of the two score reports; DestoryEnemies made the first, so a value of 50 is
    // reported as 50 twice.
    ScoreManager::AddScore("Enemy", enemyClashScore);
    StopMarching();
    StopSequence(shootLaserSequence);
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetSprite(nullptr);
    // With the circle off, the dead enemy meets no more weapons during its last second.
    if (auto* circle = GetObject().GetComponent<pv::CircleCollider>())
        circle->SetEnabled(false);
    GetObject().ForEachChild([](pv::SceneObject& child) { child.SetActive(false); });
    StartSequence(RemoveAfterDeath());
}

pv::Sequence Enemy::RemoveAfterDeath()
{
    co_await pv::WaitSeconds(kRemovalSeconds);
    // Tweens on the transform are ended and the registry left while the object still exists;
    // Destroy comes last.
    GetEngine().GetTweens().KillTransformTweensOf(GetObject());
    LeaveRegistry();
    GetObject().Destroy();
}

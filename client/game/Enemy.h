#pragma once
// An enemy in the marching rows. It fires lasers straight down while it is on screen and dies at the first
// touch of a bounced laser, a module shot, a turret beam or a bomb; every itemDropNumber-th death drops a
// falling item.

#include "client/core/BigInt.h"
#include "client/game/MarchingBlock.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <memory>

class AudioPlayer;
class CameraShake;
class GameManager;

namespace pv
{
class SceneObject;
class SpriteRenderer;
} // namespace pv

class Enemy : public EnemyMarch
{
public:
    Enemy() : EnemyMarch(0.0f) {}

    static inline pv::Ref<CameraShake> m_CameraShake;
    static inline pv::Ref<AudioPlayer> m_Audio;
    /// The falling item it may drop.
    pv::Template Items;
    /// Points for destroying the enemy (reported twice per death).
    BigInt enemyClashScore = 50;
    /// The muzzle; its height is the shot's start height.
    pv::Ref<pv::SceneObject> shotPoint;
    std::shared_ptr<const pv::AudioClip> shotSound;
    std::shared_ptr<const pv::AudioClip> explosionSound;
    /// Every this-many destroyed enemies, the dying one drops an item; 0: never.
    std::int32_t itemDropNumber = 0;
    /// The wait before the next shot.
    float shootingTime = 0.0f;
    /// False once it dies.
    bool isPossibleToshot = true;
    static inline pv::Ref<GameManager> GAME_MANAGER;
    pv::SequenceHandle shootLaserSequence;

    /// Death: scores twice, may drop an item, bursts and is removed 1 s later. Runs once per enemy.
    void DestoryEnemies();
    /// True once the enemy has died.
    bool IsDead() const { return m_dead; }

    void OnCreate() override;
    void OnStart() override;
    void OnTriggerEnter(const pv::TriggerContact& contact) override;

private:
    pv::Sequence Firing(float firstWait);
    pv::Sequence RemoveAfterDeath();
    void Shoot();
    void DestoryGameObject();
    bool SpriteVisible() const;

    pv::Ref<pv::SpriteRenderer> m_sprite;
    bool m_dead = false;
};

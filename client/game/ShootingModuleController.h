#pragma once
// The bar's two guns. Raised by the shooting-module item, they fire a pair of straight upward shots every
// 0.2 s, starting 1 s after they were turned on, until they are lowered again.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/core/Template.h"
#include "engine/core/Vector2.h"

#include <memory>

class AudioPlayer;

class ShootingModuleController : public pv::Component
{
public:
    /// Height change per physics step while the guns move.
    static constexpr float kStep = 0.025f;
    /// How far the guns rise above their resting height.
    static constexpr float kRaise = 0.22f;

    /// Resting and raised heights (local y).
    float originPosY = 0.0f;
    float targetPosY = 0.0f;
    /// True: lowered (not shooting); false: raised (shooting).
    bool isOriginPos = true;
    static inline pv::Ref<AudioPlayer> m_Audio;
    std::shared_ptr<const pv::AudioClip> shotSound;
    /// Seconds between pairs.
    float shootTime = 0.2f;
    /// The shot.
    pv::Template ShootableLaser;
    /// World positions of the two muzzles (first and second child), refreshed every physics step.
    pv::Vector2 leftShootPos;
    pv::Vector2 rightShootPos;

    /// true: raise the guns and start shooting; false: stop shooting and lower them.
    void ChangePosition(bool isTurnOn);
    /// Stops shooting and leaves the guns where they are.
    void StopShooting();
    /// True while a shooting sequence is running.
    bool IsShooting() const { return m_shooting.IsRunning(); }

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    pv::Sequence Shooting(float firstWait);
    void FirePair();

    pv::SequenceHandle m_shooting;
};

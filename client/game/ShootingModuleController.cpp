/*
 * Moves the two guns between a resting and a raised height and fires pairs of shots while they are
 * up. ChangePosition flips isOriginPos, which steers both the movement in OnPhysicsStep and the
 * end of the Shooting sequence. FirePair uses the muzzle positions that the last physics step
 * stored.
 */
#include "client/game/ShootingModuleController.h"

#include "client/effects/AudioPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/SceneLookups.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"

namespace
{
constexpr float kMuzzleInset = 0.05f;
constexpr float kMuzzleRise = 0.1f;
} // namespace

void ShootingModuleController::OnCreate()
{
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    originPosY = GetTransform().GetLocalPosition().y;
    targetPosY = originPosY + kRaise;
    shootTime = 0.2f;
}

void ShootingModuleController::OnPhysicsStep()
{
    pv::SceneObject& object = GetObject();
    if (object.GetChildCount() >= 2)
    {
        const pv::Vector3 left = object.GetChild(0).GetTransform().GetPosition();
        const pv::Vector3 right = object.GetChild(1).GetTransform().GetPosition();
        leftShootPos = {left.x, left.y};
        rightShootPos = {right.x, right.y};
    }
    pv::Vector3 local = GetTransform().GetLocalPosition();
    // The height is tested before the step, so the guns pass their target by up to one step:
    // rising from 0 towards 0.22, they go on from 0.2 and stop near 0.225.
    if (isOriginPos && local.y >= originPosY)
        local.y -= kStep;
    else if (!isOriginPos && local.y <= targetPosY)
        local.y += kStep;
    else
        return;
    GetTransform().SetLocalPosition(local);
}

void ShootingModuleController::ChangePosition(bool isTurnOn)
{
    if (isTurnOn)
    {
        isOriginPos = false;
        m_shooting = StartSequence(Shooting(1.0f));
        return;
    }
    StopSequence(m_shooting);
    isOriginPos = true;
}

void ShootingModuleController::StopShooting()
{
    StopSequence(m_shooting);
}

pv::Sequence ShootingModuleController::Shooting(float firstWait)
{
    float wait = firstWait;
    while (true)
    {
        co_await pv::WaitSeconds(wait);
        // The guns may have been lowered during the wait, so the state is checked again before
        // firing. Reading shootTime after each pair lets a changed value apply to the next wait.
        if (isOriginPos)
            co_return;
        FirePair();
        wait = shootTime;
    }
}

void ShootingModuleController::FirePair()
{
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(shotSound);
    pv::Engine& engine = GetEngine();
    // Both shots take the left muzzle's height, so they start level. The inset moves them towards
    // each other: muzzles at x 1 and 2 fire from 1.05 and 1.95.
    const float y = leftShootPos.y + kMuzzleRise;
    pv::SceneObject* left = engine.Clone(ShootableLaser, {leftShootPos.x + kMuzzleInset, y, 0.0f}, 0.0f);
    pv::SceneObject* right = engine.Clone(ShootableLaser, {rightShootPos.x - kMuzzleInset, y, 0.0f}, 0.0f);
    if (left == nullptr || right == nullptr)
        return;
    GameManager::ResizeObjectByScale(*left);
    GameManager::ResizeObjectByScale(*right);
    GameStats::moduleShots += 2;
    pv::Body* leftBody = left->GetComponent<pv::Body>();
    pv::Body* rightBody = right->GetComponent<pv::Body>();
    if (leftBody != nullptr && rightBody != nullptr)
    {
        leftBody->SetVelocity({});
        rightBody->SetVelocity({});
    }
}

/*
 * Fires a short beam by switching a collider and a sprite on together and off again after a wait.
 * Both start off in OnCreate; ShowTurretLaser starts the SwitchOff sequence and then lights the
 * beam.
 */
#include "client/game/TurretLaserController.h"

#include "client/effects/AudioPlayer.h"
#include "client/game/GameStats.h"
#include "client/game/SceneLookups.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

void TurretLaserController::OnCreate()
{
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    myBox = GetObject().GetComponent<pv::BoxCollider>();
    mySprite = GetObject().GetComponent<pv::SpriteRenderer>();
    SetBeam(false);
}

void TurretLaserController::SetBeam(bool on)
{
    if (pv::BoxCollider* box = myBox.Get())
        box->SetEnabled(on);
    if (pv::SpriteRenderer* sprite = mySprite.Get())
        sprite->SetEnabled(on);
}

bool TurretLaserController::IsShowing() const
{
    // The collider alone decides the answer; without one the beam counts as not showing.
    const pv::BoxCollider* box = myBox.Get();
    return box != nullptr && box->IsEnabled();
}

void TurretLaserController::ShowTurretLaser(bool isLeftRight)
{
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(turretLaserSound);
    StartSequence(SwitchOff());
    // Sets an absolute angle, so repeated up-down calls do not add up; left-right keeps the
    // rotation the object already has.
    if (!isLeftRight)
        GetTransform().SetLocalRotation(90.0f);
    SetBeam(true);
    ++GameStats::turretBeams;
}

pv::Sequence TurretLaserController::SwitchOff()
{
    co_await pv::WaitSeconds(kBeamSeconds);
    if (GetObject().IsActiveInHierarchy())
        SetBeam(false);
}

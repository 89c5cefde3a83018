#pragma once
// A laser item's turret beam: flashes for 0.1 s across the field, up-down or left-right, hitting everything
// it touches.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

#include <memory>

class AudioPlayer;

namespace pv
{
class BoxCollider;
class SpriteRenderer;
} // namespace pv

class TurretLaserController : public pv::Component
{
public:
    /// Seconds the beam shows.
    static constexpr float kBeamSeconds = 0.1f;

    /// The beam's hit area and picture, on only while the beam shows.
    pv::Ref<pv::BoxCollider> myBox;
    pv::Ref<pv::SpriteRenderer> mySprite;
    static inline pv::Ref<AudioPlayer> m_Audio;
    std::shared_ptr<const pv::AudioClip> turretLaserSound;

    /// Fires the beam: left-right as the template rests, or turned to up-down.
    void ShowTurretLaser(bool isLeftRight);
    /// True while the beam shows.
    bool IsShowing() const;

    void OnCreate() override;

private:
    pv::Sequence SwitchOff();
    void SetBeam(bool on);
};

#pragma once
// A numbered brick in the marching rows. Lasers, module shots and turret beams take hits off its number; at
// zero it breaks with a flash, a sound, a small shake, an explosion and points. Every itemDropNumber-th
// broken brick turns into a laser item instead of vanishing: an arrow that fires its turret when a laser
// touches it and vanishes at its third row step. A bomb breaks any brick at once.

#include "client/core/BigInt.h"
#include "client/game/MarchingBlock.h"
#include "client/game/stBlockKind.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/core/Template.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class AudioPlayer;
class CameraShake;
class GameManager;
class Laser;
class TurretLaserController;

namespace pv
{
class SceneObject;
class SpriteRenderer;
class TextLabel;
} // namespace pv

class Brick : public BrickMarch
{
public:
    Brick() : BrickMarch(3.0f) {}

    enum class LaserItemDirection
    {
        UpDown = 0,
        LeftRight = 1
    };

    /// Radius of the trigger circle a laser item gets, in the brick's own units.
    static constexpr float kLaserItemRadius = 0.3f;

    LaserItemDirection laserDirection = LaserItemDirection::UpDown;
    /// The brick's turret beam.
    pv::Ref<TurretLaserController> Turret;
    /// Row steps taken as a laser item.
    std::int32_t willbeDestroy = 0;
    /// Every this-many broken bricks, the breaking one turns into a laser item; 0: never.
    std::int32_t itemDropNumber = 0;
    /// How a bounced laser takes hits off the number: its level, or one (the brick's kind's, Level or
    /// Single).
    EBlockDamage eDamage = EBlockDamage::Level;
    static inline pv::Ref<AudioPlayer> m_Audio;
    static inline pv::Ref<CameraShake> m_CameraShake;
    static inline pv::Ref<GameManager> GAME_MANAGER;
    /// The hit flash.
    pv::Template hitEffector;
    std::shared_ptr<const pv::AudioClip> hitSound;
    std::shared_ptr<const pv::AudioClip> explosionSound;
    /// Points for breaking the brick.
    BigInt brickClashScore = 100;
    /// Remaining hits, shown on the label.
    std::int32_t myNumber = 0;
    /// The number label (child 0).
    pv::Ref<pv::TextLabel> textBox;
    pv::SequenceHandle destroyEffectSequence;

    /// Turns the brick into a laser item.
    void ChangeToLaserTurret();
    /// Breaks the brick at once, whatever its number (a bomb).
    void BombExecution();
    /// The colour of a draw of 1 to 4.
    static pv::Color ColourFor(int draw);
    /// The brick's number for a row number and a draw of 0 to 9: a tenth in one brick of five on rows that
    /// are multiples of 10.
    static std::int32_t NumberFor(std::int32_t rowNumber, int draw);
    /// True once the brick has broken (it breaks at most once).
    bool IsBroken() const { return m_broken; }
    /// True while the brick is a laser item whose arrow shows.
    bool IsLaserItem() const;
    /// Steps down every `interval` seconds from now on, the first step after one interval (a stage whose
    /// lasers are gone closes in). Nothing once the brick has broken.
    void HurryDown(float interval);

    void OnCreate() override;
    void OnStart() override;
    void OnCollisionEnter(const pv::Collision& collision) override;
    void OnTriggerEnter(const pv::TriggerContact& contact) override;

protected:
    /// A laser item vanishes at its third step.
    void BeforeStep() override;

private:
    /// Hits a bounced laser takes off the number.
    std::int32_t LaserHits(const Laser& laser) const;
    void TakeHits(std::int32_t hits, bool breakBelowOne);
    void AfterHit();
    void CallEffector();
    pv::SceneObject* ReusableFlash();
    void DisableBricks();
    void DestroyBricks();
    void FireTurret();
    void ShowNumber();
    void DisableSolidCollider();
    pv::Sequence RemoveFlash(pv::Ref<pv::SceneObject> flash);
    pv::Sequence RemoveAfterVanish();

    pv::Ref<pv::SpriteRenderer> m_sprite;
    pv::Ref<pv::SceneObject> m_lastFlash;
    std::vector<pv::Ref<pv::SceneObject>> m_flashes;
    pv::Vector3 m_flashRestScale{1.0f, 1.0f, 1.0f};
    pv::Color m_colour = pv::Color::White();
    bool m_broken = false;
};

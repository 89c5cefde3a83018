#pragma once
// The player's bar: catches the falling items (a wider bar, the shooting modules, two more lasers for every
// bounced laser), hides itself with an explosion when the game ends and comes back after a continue, and
// launches the bomb blast.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/core/Template.h"

#include <memory>
#include <string_view>

class AudioPlayer;
class ShootingModuleController;

namespace pv
{
class Animator;
class CapsuleCollider;
class SceneObject;
} // namespace pv

class SwipeBarController : public pv::Component
{
public:
    static constexpr std::string_view kExtendBarTag = "Item_extendBar";
    static constexpr std::string_view kShootingModuleTag = "Item_shootingModule";
    static constexpr std::string_view kTwoLasersTag = "Item_twoLasers";
    /// Animation parameters of the bar's looks.
    static constexpr std::string_view kExtendParameter = "gotExtendItem";
    static constexpr std::string_view kModuleParameter = "gotShootingModuleItem";

    /// The bomb blast and the shockwave shown with it.
    pv::Template BombEffector;
    pv::Template ShockWaveEffector;
    /// The bar's shooting modules.
    pv::Ref<ShootingModuleController> shootingModuleCon;
    /// Plays the bar's sounds: the one on the main camera.
    static inline pv::Ref<AudioPlayer> m_Audio;
    /// Played on every collision and when an item is caught.
    std::shared_ptr<const pv::AudioClip> hitSound;
    std::shared_ptr<const pv::AudioClip> gotItem;
    /// The bar's animation controller, taken at start.
    pv::Ref<pv::Animator> anim;
    bool isExtendItem = false;
    bool isShootingModule = false;
    /// Length of an item's effect, seconds.
    float itemDuration = 6.0f;
    /// The most recently started return sequence.
    pv::SequenceHandle itemSequence;
    /// The bar's own clock: frame times added up on the game clock.
    float timer = 0.0f;

    /// Places a bomb blast and a shockwave at the bar.
    void UseBombInGame();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnCollisionEnter(const pv::Collision& collision) override;
    void OnTriggerEnter(const pv::TriggerContact& contact) override;

private:
    pv::Sequence ReturnSequence(float wait, std::string_view tag);
    void CatchExtendBar();
    void CatchShootingModule();
    void CatchTwoLasers();
    void ChangeNewLaser(pv::SceneObject& newLaser, std::size_t sourceIndex, bool left);
    void ShowBar(bool show);
    void SetAnim(std::string_view parameter, bool value);
    void Play(const std::shared_ptr<const pv::AudioClip>& clip);

    pv::Ref<pv::CapsuleCollider> m_capsule;
};

#pragma once
// The bomb blast: an object tagged "Bomb" whose trigger area grows with its scale, from 0.1 to 35 over 2 s;
// every brick and enemy it enters breaks. It plays its sound at start and removes itself after 1.5 s, while
// it is still growing.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

#include <memory>

class AudioPlayer;

namespace pv
{
class SpriteRenderer;
}

class BombEffectManager : public pv::Component
{
public:
    /// Scale at creation and at the end of the growth.
    static constexpr float kStartScale = 0.1f;
    static constexpr float kEndScale = 35.0f;
    /// Seconds the blast lasts before its removal, short of the growth's end.
    static constexpr float kRemovalLead = 0.5f;

    /// Plays the blast sound: the one on the main camera.
    static inline pv::Ref<AudioPlayer> m_Audio;
    /// The blast sound.
    std::shared_ptr<const pv::AudioClip> bombSound;
    /// Seconds of the growth.
    float timer = 2.0f;

    void OnCreate() override;
    void OnStart() override;

private:
    pv::Sequence RemoveBlast();

    pv::Ref<pv::SpriteRenderer> m_sprite;
};

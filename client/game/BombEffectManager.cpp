/*
 * Grows a blast with a scale tween and ends it with a sequence, both timed from the same field.
 * Creation leaves the object tiny and transparent; start makes it visible and sets both going.
 */
#include "client/game/BombEffectManager.h"

#include "client/effects/AudioPlayer.h"
#include "client/game/SceneLookups.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

void BombEffectManager::OnCreate()
{
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    // Replaces a value set before creation; one set between creation and start changes growth and
    // removal alike.
    timer = 2.0f;
    m_sprite = GetObject().GetComponent<pv::SpriteRenderer>();
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    GetTransform().SetLocalScale({kStartScale, kStartScale, 0.0f});
}

void BombEffectManager::OnStart()
{
    if (pv::SpriteRenderer* sprite = m_sprite.Get())
        sprite->SetColor(pv::Color::White());
    GetEngine().GetTweens().ScaleTo(GetObject(), {kEndScale, kEndScale, 1.0f}, timer);
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(bombSound);
    StartSequence(RemoveBlast());
}

pv::Sequence BombEffectManager::RemoveBlast()
{
    co_await pv::WaitSeconds(timer - kRemovalLead);
    GetObject().Destroy();
}

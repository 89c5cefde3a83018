/*
 * Gathers threats in a flag and acts on it at intervals. The trigger callback only sets the flag;
 * OnUpdate reads it once per period and starts the blinking sequence, or stops it and clears the
 * flag when the button is no longer usable.
 */
#include "client/game/BombNotifier.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"

namespace
{
/// An enemy, or a brick that still shows its sprite (a broken brick has none).
bool IsThreat(const pv::SceneObject& object)
{
    if (object.CompareTag("Enemy"))
        return true;
    if (!object.CompareTag("Brick"))
        return false;
    const auto* sprite = object.GetComponent<pv::SpriteRenderer>();
    return sprite != nullptr && sprite->GetSprite() != nullptr;
}
} // namespace

void BombNotifier::OnCreate()
{
    if (const pv::SceneObject* button = myBombButton.Get())
        bombButton = button->GetComponent<pv::UIButton>();
    if (const pv::SceneObject* ui = BombNotifierUI.Get())
        BombImage = ui->GetComponent<pv::UIImage>();
}

bool BombNotifier::IsButtonUsable() const
{
    const pv::UIButton* button = bombButton.Get();
    return button != nullptr && button->IsInteractable();
}

bool BombNotifier::IsWarningShown() const
{
    const pv::UIImage* image = BombImage.Get();
    return image != nullptr && image->IsActiveAndEnabled();
}

void BombNotifier::SetImageShown(bool shown)
{
    if (pv::UIImage* image = BombImage.Get())
        image->SetEnabled(shown);
}

void BombNotifier::OnTriggerStay(const pv::TriggerContact& contact)
{
    const pv::SceneObject* other = contact.other.Get();
    if (other != nullptr && IsButtonUsable() && IsThreat(*other))
        isSomethingHere = true;
}

void BombNotifier::OnUpdate()
{
    timer += GetEngine().GetClock().GetDeltaTime();
    if (timer < value)
        return;
    // This branch leaves the timer above the period, so the check repeats on every update until
    // the button is usable again.
    if (!IsButtonUsable())
    {
        StopAllSequences();
        isSomethingHere = false;
        // Stopping can catch the image in its visible half, so it is hidden explicitly.
        SetImageShown(false);
        return;
    }
    timer = 0.0f;
    // The flag stays set, so without the handle check a further sequence would start every period
    // and their toggles would clash.
    if (isSomethingHere && !blinking.IsRunning())
        blinking = StartSequence(Blink());
}

pv::Sequence BombNotifier::Blink()
{
    while (true)
    {
        // The wait comes first: a hidden image appears after 0.3 s, and a full cycle takes 0.6 s.
        co_await pv::WaitSeconds(value);
        if (pv::UIImage* image = BombImage.Get())
            image->SetEnabled(!image->IsEnabled());
    }
}

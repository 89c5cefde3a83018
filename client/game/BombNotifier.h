#pragma once
// The bomb warning: a trigger area low on the field. While a bomb is available (the bomb button usable), a
// brick or an enemy inside the area starts the warning image blinking every 0.3 s; the blinking goes on, even
// when the area is empty again, until the button is spent, which hides the image.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"

namespace pv
{
class SceneObject;
class UIButton;
class UIImage;
} // namespace pv

class BombNotifier : public pv::Component
{
public:
    /// The object holding the warning image.
    pv::Ref<pv::SceneObject> BombNotifierUI;
    /// The bomb button's object: the notifier works only while its button is usable.
    pv::Ref<pv::SceneObject> myBombButton;
    /// The running blinking sequence, if any.
    pv::SequenceHandle blinking;
    /// Taken at creation from BombNotifierUI and myBombButton.
    pv::Ref<pv::UIImage> BombImage;
    pv::Ref<pv::UIButton> bombButton;
    /// A threat has been inside the area (cleared only when the button is spent).
    bool isSomethingHere = false;
    /// Seconds since the last check.
    float timer = 0.0f;
    /// Check period and blink half-period, seconds.
    float value = 0.3f;

    /// True while the warning image shows.
    bool IsWarningShown() const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerStay(const pv::TriggerContact& contact) override;

private:
    bool IsButtonUsable() const;
    void SetImageShown(bool shown);
    pv::Sequence Blink();
};

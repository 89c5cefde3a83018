#pragma once

#include "client/effects/SwitchImage.h"

/// The sound switch's toggle button (see SwitchImage). Muting stops new effect clips at once; clips already
/// playing finish.
class ToggleSoundImage : public SwitchImage
{
public:
    /// The button's press handler.
    void SetSoundOnOff() { Toggle(); }

private:
    bool ReadSwitch() const override;
    void StoreSwitch(bool muted) const override;
};

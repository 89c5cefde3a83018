#pragma once

#include "client/effects/SwitchImage.h"

/// The music switch's toggle button (see SwitchImage). Toggling mutes or unmutes the running music without
/// restarting it.
class ToggleMusicImage : public SwitchImage
{
public:
    /// The button's press handler.
    void SetMusicOnOff() { Toggle(); }

private:
    bool ReadSwitch() const override;
    void StoreSwitch(bool muted) const override;
};

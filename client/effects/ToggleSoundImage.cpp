/*
 * Passes the mute flag, true meaning muted, unchanged between the button and MusicController's
 * sound switch.
 */
#include "client/effects/ToggleSoundImage.h"

#include "client/effects/MusicController.h"

bool ToggleSoundImage::ReadSwitch() const
{
    return MusicController::GetSoundEnableValue();
}

void ToggleSoundImage::StoreSwitch(bool muted) const
{
    MusicController::SetSoundMuteOnOff(muted);
}

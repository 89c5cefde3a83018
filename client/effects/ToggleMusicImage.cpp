/*
 * Passes the mute flag, true meaning muted, unchanged between the button and MusicController's
 * music switch.
 */
#include "client/effects/ToggleMusicImage.h"

#include "client/effects/MusicController.h"

bool ToggleMusicImage::ReadSwitch() const
{
    return MusicController::GetMusicEnableValue();
}

void ToggleMusicImage::StoreSwitch(bool muted) const
{
    MusicController::SetMusicMuteOnOff(muted);
}

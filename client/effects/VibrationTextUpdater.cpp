/*
 * Picks one of two label texts from the stored integer, any nonzero value meaning on; without a
 * label nothing happens.
 */
#include "client/effects/VibrationTextUpdater.h"

#include "engine/core/Engine.h"
#include "engine/ui/UILabel.h"

void VibrationTextUpdater::OnCreate()
{
    const bool on = GetEngine().GetSettings().GetInt(VIBRATION_KEY, CDefine::KEY_VIBRATION.intDefault) != 0;
    if (pv::UILabel* label = GetObject().GetComponent<pv::UILabel>())
        label->SetText(on ? "Vibration On" : "Vibration Off");
}

#pragma once

#include "client/core/CDefine.h"
#include "engine/core/Component.h"

#include <string>

/// Shows on this object's interface label whether vibration is on, read once at creation from the
/// "Vibration" setting (on when absent).
class VibrationTextUpdater : public pv::Component
{
public:
    /// Settings key of the vibration switch.
    static inline const std::string VIBRATION_KEY{CDefine::VIBRATION_KEY};

    void OnCreate() override;
};

#pragma once

#include "engine/core/Component.h"

#include <string>

/// Base of the two toggle buttons of the sound switches: the button's image shows `OnSprite` while the
/// switch is on (not muted) and `OffSprite` while muted. At creation it reads the stored switch and writes it
/// back; Toggle flips it. Bind the button's click to the subclass's press handler.
class SwitchImage : public pv::Component
{
public:
    /// Sprite name shown while the switch is on.
    std::string OnSprite;
    /// Sprite name shown while muted.
    std::string OffSprite;
    /// The stored mute state as this button last saw it (true: muted).
    bool m_Enabled = false;

    void OnCreate() override;

protected:
    SwitchImage() = default;
    /// Flips the switch, sets the class-wide flag, stores it and shows the new state.
    void Toggle();

private:
    /// The stored switch (true: muted).
    virtual bool ReadSwitch() const = 0;
    /// Sets the class-wide mute flag and stores it (through the MusicController setter).
    virtual void StoreSwitch(bool muted) const = 0;
    void ShowState() const;
};

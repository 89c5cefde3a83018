#pragma once

#include "engine/core/Component.h"

/// The feel of a button: while it is held down the object shrinks a little, and it springs back when let go
/// (on the real-time clock, so buttons answer also while the game stands still). Put it on the object of a
/// UIButton; the object's own scale at start is the resting scale.
class ButtonPressLook : public pv::Component
{
public:
    /// Fraction of the way to the target scale covered in one second (frame-rate independent).
    static constexpr float kResponse = 0.9999f;

    void OnStart() override;
    void OnUpdate() override;

private:
    float m_restScale = 1.0f;
    float m_scale = 1.0f;
};

#pragma once
// One shot of the bar's guns: flies straight up and vanishes with sparks at its first collision (or once it
// has left the screen).

#include "engine/core/Component.h"

class LaserShootingController : public pv::Component
{
public:
    /// Upward speed when the scene leaves `speed` at 0, units per second.
    static constexpr float kDefaultSpeed = 5.0f;
    /// Upward speed, units per second; 0 in the scene means kDefaultSpeed.
    float speed = 0.0f;

    void OnCreate() override;
    void OnStart() override;
    void OnCollisionEnter(const pv::Collision& collision) override;
    void OnBecameInvisible() override;

private:
    void Sparks() const;
};

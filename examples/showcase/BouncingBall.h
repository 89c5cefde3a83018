#pragma once

#include "engine/core/Component.h"

namespace pv
{

/// A ball of the showcase: keeps its speed constant (the walls are perfectly bouncy, but contacts can
/// still sap a little) and plays a soft bounce on every contact.
class BouncingBall : public Component
{
public:
    /// Speed the ball keeps, world units per second.
    explicit BouncingBall(float speed) : m_speed(speed) {}

    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    float m_speed;
};

} // namespace pv

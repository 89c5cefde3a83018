#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/Haptics.h"

#include <memory>

namespace pv
{

class Engine;

/// The engine's haptics service: one Haptics for the whole run, reached from class-wide game code. The runner
/// adds it (headless runs record requests only); HapticsSystem::Of adds a headless one when there is none.
/// A game controller plugged in or out makes it look for its rumble device again.
class HapticsSystem : public EngineSystem
{
public:
    explicit HapticsSystem(const HapticsSettings& settings = {.headless = true}) : m_haptics(settings) {}

    /// The engine's haptics system, added (headless) when there is none yet.
    static HapticsSystem& Of(Engine& engine);
    /// The service.
    Haptics& GetHaptics() { return m_haptics; }
    const Haptics& GetHaptics() const { return m_haptics; }

    void OnAttach(Engine& engine) override;

private:
    Haptics m_haptics;
};

} // namespace pv

#pragma once
// The stage mode's one piece of state: the stage chosen on the stage list. The list scene carries a
// StageManager; the first one survives later scene loads and stays the run's only one. Each opening of the
// list scene resets the chosen number to 0 (a later copy hands that over to the first and removes itself).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

class StageManager : public pv::Component
{
public:
    /// The chosen stage; 0 when none has been chosen.
    static inline std::int32_t StageNumber = 0;

    /// The run's StageManager, or nullptr before the first stage list.
    static StageManager* Instance() { return s_instance.Get(); }

    void OnCreate() override;

private:
    static inline pv::Ref<StageManager> s_instance;
};

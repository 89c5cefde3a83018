#pragma once
// The iOS counterpart of AndroidManager: a scene object "iOSManager" made on first use and kept across scene
// loads. It has no operations.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string_view>

class iOSManager : public pv::Component
{
public:
    /// Name of its scene object.
    static constexpr std::string_view kObjectName = "iOSManager";

    /// The iOSManager of the loaded scenes, or a new scene object "iOSManager" holding one. Needs a running
    /// engine (throws std::logic_error otherwise).
    static iOSManager& Instance();
    /// The kept instance, or none.
    static inline pv::Ref<iOSManager> _Instance;

    void OnCreate() override;
};

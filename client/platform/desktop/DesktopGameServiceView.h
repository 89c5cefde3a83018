#pragma once
// The visible side of the desktop game service: runs the sign-in delay as a timed sequence, shows the toasts
// for a few seconds and the achievements overlay until it is closed (back key or a touch). Lives on the scene
// object "DesktopGameService", kept across scene loads.

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string_view>

namespace pv
{
class Engine;
}
class DesktopGameService;

class DesktopGameServiceView : public pv::Component
{
public:
    /// Name of the view's scene object.
    static constexpr std::string_view kObjectName = "DesktopGameService";
    /// Real seconds a toast stays.
    static constexpr double kToastSeconds = 3.0;

    explicit DesktopGameServiceView(std::weak_ptr<DesktopGameService> service);

    /// The view of the loaded scenes, created (and kept across scene loads) when there is none; it serves
    /// the given service from now on.
    static DesktopGameServiceView& Ensure(pv::Engine& engine, std::weak_ptr<DesktopGameService> service);

    /// Completes the service's sign-in after delaySeconds of real time. False when it cannot run now.
    bool StartSignIn(float delaySeconds);

    void OnUpdate() override;

private:
    pv::Sequence SignInAfter(float delaySeconds);

    std::weak_ptr<DesktopGameService> m_service;
};

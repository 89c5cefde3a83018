#pragma once
// The visible side of the desktop game service: runs the sign-in delay as a timed sequence, shows the toasts
// for a few seconds and the achievements overlay until it is closed (back key or a touch). Lives on the scene
// object "DesktopGameService", kept across scene loads, on an interface canvas above every other.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string>
#include <string_view>

namespace pv
{
class Engine;
class SceneObject;
class UILabel;
} // namespace pv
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

    /// Builds the toast and overlay interface (hidden).
    void OnCreate() override;
    /// Shows the newest toast and the overlay as the service has them; drops old toasts; the back key or
    /// the close button closes the overlay.
    void OnUpdate() override;

    /// The toast's text shown now ("" when hidden).
    std::string ShownToast() const;
    /// Whether the overlay is shown now.
    bool IsOverlayShown() const;

    /// Lets go of the back key it holds while the overlay shows.
    void OnDisable() override;

private:
    void HoldBackWhileShown();

    pv::Sequence SignInAfter(float delaySeconds);
    pv::SceneObject& AddChild(pv::SceneObject& parent, const char* name, float x, float y);
    void CloseOverlay();

    std::weak_ptr<DesktopGameService> m_service;
    pv::Ref<pv::SceneObject> m_toast;
    pv::Ref<pv::UILabel> m_toastLabel;
    pv::Ref<pv::SceneObject> m_overlay;
    pv::Ref<pv::UILabel> m_overlayTitle;
    pv::Ref<pv::UILabel> m_overlayBody;
    bool m_holdingBack = false;
};

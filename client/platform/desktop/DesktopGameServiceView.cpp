/*
 * Draws the game service's toasts and overlay on a canvas of its own and supplies the delay of a
 * sign-in. OnCreate builds both widgets hidden; OnUpdate then copies the service's state into them
 * each frame, stamping and expiring the toasts on the way. The service is held weakly, so every
 * use locks it first and copes with its absence. While the overlay is up, the view also holds the
 * back key, and each path that hides or disables it must release that hold.
 */
#include "client/platform/desktop/DesktopGameServiceView.h"

#include "client/platform/desktop/DesktopGameService.h"
#include "client/platform/desktop/DesktopTexts.h"
#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISafeAreaFit.h"

#include <algorithm>
#include <string>

namespace
{
// Interface layout, design units (450 x 800, origin at the centre).
constexpr float kToastY = 330.0f;
constexpr pv::Vector2 kToastSize{420.0f, 64.0f};
// Centred on the 450 x 800 design area, the panel leaves 10 units free at each side and 40 above
// and below. The title, body and close positions are offsets from its centre, so they need
// adjusting when its height changes.
constexpr pv::Vector2 kPanelSize{430.0f, 720.0f};
constexpr float kTitleY = 320.0f;
constexpr float kBodyY = -10.0f;
constexpr pv::Vector2 kBodySize{390.0f, 580.0f};
constexpr float kCloseY = -320.0f;
constexpr pv::Vector2 kCloseSize{160.0f, 52.0f};
constexpr int kCanvasOrder = 10000;

constexpr pv::Color kToastColor{0.06f, 0.08f, 0.16f, 0.92f};
constexpr pv::Color kPanelColor{0.04f, 0.05f, 0.10f, 0.96f};
constexpr pv::Color kButtonColor{0.20f, 0.55f, 0.95f, 1.0f};
constexpr pv::Color kTextColor{0.92f, 0.96f, 1.0f, 1.0f};

// Puts line breaks between lines only: "a" and "b" give "a\nb", and an empty list gives an empty
// text.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}
} // namespace

DesktopGameServiceView::DesktopGameServiceView(std::weak_ptr<DesktopGameService> service)
    : m_service(std::move(service))
{
}

DesktopGameServiceView& DesktopGameServiceView::Ensure(pv::Engine& engine,
                                                       std::weak_ptr<DesktopGameService> service)
{
    // An existing view is handed the new service instead of being built twice. A sign-in sequence
    // already waiting reads m_service only when it wakes, so it then reaches the new service.
    if (DesktopGameServiceView* view = engine.FindObjectOfType<DesktopGameServiceView>())
    {
        view->m_service = std::move(service);
        return *view;
    }
    pv::SceneObject& object = engine.CreateObject(std::string(kObjectName));
    object.SurviveSceneLoads();
    return object.AddComponent<DesktopGameServiceView>(std::move(service));
}

bool DesktopGameServiceView::StartSignIn(float delaySeconds)
{
    // An empty handle means that no sequence was started; BeginSignIn then completes the sign-in
    // itself.
    return !StartSequence(SignInAfter(delaySeconds)).IsEmpty();
}

pv::Sequence DesktopGameServiceView::SignInAfter(float delaySeconds)
{
    co_await pv::WaitRealSeconds(delaySeconds);
    // Locked after the wait, not before, so a waiting sequence does not keep the service alive; if
    // it has gone, nothing happens.
    if (const auto service = m_service.lock())
        service->CompleteSignIn();
}

pv::SceneObject& DesktopGameServiceView::AddChild(pv::SceneObject& parent, const char* name, float x, float y)
{
    pv::SceneObject& child = GetEngine().CreateObject(name);
    child.SetParent(&parent, false);
    child.GetTransform().SetLocalPosition({x, y, 0.0f});
    return child;
}

void DesktopGameServiceView::OnCreate()
{
    pv::SceneObject& root = GetObject();
    // At 10000 this canvas lies above the ad view's, which uses 9000.
    root.AddComponent<pv::UICanvas>().SetSortOrder(kCanvasOrder);
    root.AddComponent<pv::UISafeAreaFit>();

    pv::SceneObject& toast = AddChild(root, "Toast", 0.0f, kToastY);
    auto& toastBack = toast.AddComponent<pv::UIImage>();
    toastBack.SetSize(kToastSize);
    toastBack.SetColor(kToastColor);
    // Presses pass through the toast's background to what lies below it.
    toastBack.SetRaycastTarget(false);
    auto& toastLabel = AddChild(toast, "Text", 0.0f, 0.0f).AddComponent<pv::UILabel>();
    toastLabel.SetSize(kToastSize);
    toastLabel.SetFontSize(20.0f);
    toastLabel.SetMinFontSize(14.0f); // a long name shrinks, then is cut
    toastLabel.SetEllipsis(true);
    toastLabel.SetColor(kTextColor);
    // These references are what OnUpdate works with; it checks them before use, as the objects may
    // be gone.
    m_toast = &toast;
    m_toastLabel = &toastLabel;
    toast.SetActive(false);

    pv::SceneObject& overlay = AddChild(root, "Overlay", 0.0f, 0.0f);
    auto& panel = overlay.AddComponent<pv::UIImage>();
    panel.SetSize(kPanelSize);
    panel.SetColor(kPanelColor);
    auto& title = AddChild(overlay, "Title", 0.0f, kTitleY).AddComponent<pv::UILabel>();
    title.SetSize({kBodySize.x, 48.0f});
    title.SetFontSize(30.0f);
    title.SetColor(kTextColor);
    auto& body = AddChild(overlay, "Body", 0.0f, kBodyY).AddComponent<pv::UILabel>();
    body.SetSize(kBodySize);
    body.SetFontSize(17.0f);
    body.SetMinFontSize(11.0f); // long names in some languages: the list shrinks to stay on the panel
    body.SetColor(kTextColor);
    body.SetAlignment(pv::TextAlign::Left, pv::UIVerticalAlign::Top);
    pv::SceneObject& close = AddChild(overlay, "Close", 0.0f, kCloseY);
    auto& closeBack = close.AddComponent<pv::UIImage>();
    closeBack.SetSize(kCloseSize);
    closeBack.SetColor(kButtonColor);
    // The listener captures this, which fits because the button sits below the view's own object.
    close.AddComponent<pv::UIButton>().AddClickListener([this] { CloseOverlay(); });
    auto& closeLabel = AddChild(close, "Text", 0.0f, 0.0f).AddComponent<pv::UILabel>();
    closeLabel.SetSize(kCloseSize);
    closeLabel.SetText(DesktopTexts::Get(DesktopText::Close, "Close"));
    closeLabel.SetColor(kTextColor);
    m_overlay = &overlay;
    m_overlayTitle = &title;
    m_overlayBody = &body;
    overlay.SetActive(false);
}

void DesktopGameServiceView::OnUpdate()
{
    const auto service = m_service.lock();
    if (!service)
        return;
    const double now = GetEngine().GetClock().GetRealTime();
    auto& toasts = service->Toasts();
    // Stamping has to come before the expiry below: with the clock at 100, a toast still marked
    // -1.0 would count as 101 seconds old. Starting the time here gives a toast its full span from
    // the first frame that sees it, even if it was queued earlier.
    for (DesktopToast& toast : toasts)
        if (toast.shownAtRealTime < 0.0)
        {
            toast.shownAtRealTime = now;
            pv::Log::Info("toast: " + toast.text);
        }
    // Expiry runs whether or not the overlay is open.
    std::erase_if(toasts, [now](const DesktopToast& t) { return now - t.shownAtRealTime >= kToastSeconds; });
    const auto& overlay = service->Overlay();
    if (m_toast && m_toastLabel)
    {
        // The overlay covers the whole screen; toasts wait behind it.
        m_toast->SetActive(!toasts.empty() && !overlay);
        // The newest toast is the one shown. With none left the label keeps its old text, hidden
        // with its parent.
        if (!toasts.empty())
            m_toastLabel->SetText(toasts.back().text);
    }

    // The panel must already be up from an earlier frame, so a back press in the frame that opens
    // the overlay does not close it at once.
    if (overlay && IsOverlayShown())
    {
        const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
        if (input && input->GetInput().BackPressedThisFrame())
        {
            // Hides the panel and releases the back key itself, so the rest of the update can be
            // skipped.
            CloseOverlay();
            return;
        }
    }
    if (m_overlay && m_overlayTitle && m_overlayBody)
    {
        // Runs before HoldBackWhileShown, which judges by the panel's active state and would
        // otherwise be a frame late.
        m_overlay->SetActive(overlay.has_value());
        if (overlay)
        {
            m_overlayTitle->SetText(overlay->title);
            m_overlayBody->SetText(JoinLines(overlay->lines));
        }
    }
    HoldBackWhileShown();
}

void DesktopGameServiceView::HoldBackWhileShown()
{
    // While the overlay covers the screens, the back key is the overlay's alone.
    const bool shown = IsOverlayShown() && IsActiveAndEnabled();
    // Acts on changes only, so each HoldBack(true) is matched by a single HoldBack(false), however
    // often this is called.
    if (shown == m_holdingBack)
        return;
    m_holdingBack = shown;
    pv::InputSystem::Of(GetEngine()).GetInput().HoldBack(shown);
}

void DesktopGameServiceView::OnDisable()
{
    // A disabled view gets no further updates to release the key, which would leave the game's
    // screens without it. If the overlay is still up when updates resume, HoldBackWhileShown takes
    // the key again.
    if (m_holdingBack)
    {
        m_holdingBack = false;
        pv::InputSystem::Of(GetEngine()).GetInput().HoldBack(false);
    }
}

std::string DesktopGameServiceView::ShownToast() const
{
    // The active check matters because the label keeps the last text after its toast has expired.
    return m_toast && m_toast->IsActiveSelf() && m_toastLabel ? m_toastLabel->GetText() : "";
}

bool DesktopGameServiceView::IsOverlayShown() const
{
    return m_overlay && m_overlay->IsActiveSelf();
}

void DesktopGameServiceView::CloseOverlay()
{
    if (const auto service = m_service.lock())
        service->CloseOverlay();
    // Hidden here as well as through the service, so the panel goes at once, and also when the
    // service no longer exists and OnUpdate returns early.
    if (m_overlay)
        m_overlay->SetActive(false);
    // Must follow the hiding, since it reads the panel's state to decide that the back key can be
    // released.
    HoldBackWhileShown();
}

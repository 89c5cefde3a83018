#include "client/platform/desktop/DesktopGameServiceView.h"

#include "client/platform/desktop/DesktopGameService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <string>

DesktopGameServiceView::DesktopGameServiceView(std::weak_ptr<DesktopGameService> service)
    : m_service(std::move(service))
{
}

DesktopGameServiceView& DesktopGameServiceView::Ensure(pv::Engine& engine,
                                                       std::weak_ptr<DesktopGameService> service)
{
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
    return !StartSequence(SignInAfter(delaySeconds)).IsEmpty();
}

pv::Sequence DesktopGameServiceView::SignInAfter(float delaySeconds)
{
    co_await pv::WaitRealSeconds(delaySeconds);
    if (const auto service = m_service.lock())
        service->CompleteSignIn();
}

void DesktopGameServiceView::OnUpdate()
{
    const auto service = m_service.lock();
    if (!service)
        return;
    const double now = GetEngine().GetClock().GetRealTime();
    auto& toasts = service->Toasts();
    for (DesktopToast& toast : toasts)
        if (toast.shownAtRealTime < 0.0)
        {
            toast.shownAtRealTime = now;
            pv::Log::Info("toast: " + toast.text);
        }
    std::erase_if(toasts, [now](const DesktopToast& t) { return now - t.shownAtRealTime >= kToastSeconds; });
}

/*
 * Sends analytics events to one process-wide service, which GetService makes on first use when
 * none has been set. The Log overloads differ only in value type and meet in Forward, while share
 * and login events go straight to the service. Starting the component asks the service to check
 * its dependencies, and the first login event waits for a good answer.
 */
#include "client/platform/AnalyticsManager.h"

#include "client/platform/desktop/DesktopAnalyticsService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace
{
// A function-local static is built on the first call, so the pointer is valid however early it is
// used.
std::shared_ptr<IAnalyticsService>& Service()
{
    static std::shared_ptr<IAnalyticsService> service;
    return service;
}
} // namespace

void AnalyticsManager::SetService(std::shared_ptr<IAnalyticsService> service)
{
    Service() = std::move(service);
}

std::shared_ptr<IAnalyticsService> AnalyticsManager::GetService()
{
    std::shared_ptr<IAnalyticsService>& service = Service();
    if (!service)
    {
        // Without a running engine the default folder is used, and an engine started later does
        // not move a service already made.
        const pv::Engine* engine = pv::Engine::Current();
        service = std::make_shared<DesktopAnalyticsService>(engine ? engine->GetDataDir()
                                                                   : pv::Paths::DefaultDataDir());
    }
    return service;
}

void AnalyticsManager::OnCreate()
{
    GetObject().SurviveSceneLoads();
}

void AnalyticsManager::OnStart()
{
    const std::shared_ptr<IAnalyticsService> service = GetService();
    // The answer may come on a worker thread: it touches nothing but the service and the log.
    service->CheckAndFixDependencies(
        [weak = std::weak_ptr<IAnalyticsService>(service)](int status)
        {
            if (status != IAnalyticsService::kAvailable)
            {
                pv::Log::Error("analytics: dependencies not available, status " + std::to_string(status));
                return;
            }
            // The callback holds the service weakly: if it has been replaced and released before
            // the answer comes, no login is logged.
            if (const auto ready = weak.lock())
                ready->LogLogin();
        });
}

void AnalyticsManager::Forward(const std::string& name, const std::string& parameter,
                               const AnalyticsValue& value)
{
    GetService()->LogEvent(name, parameter, value);
}

void AnalyticsManager::Log(const std::string& name, const std::string& parameter, float value)
{
    Forward(name, parameter, value);
}

void AnalyticsManager::Log(const std::string& name, const std::string& parameter, std::int32_t value)
{
    Forward(name, parameter, value);
}

void AnalyticsManager::Log(const std::string& name, const std::string& parameter, const std::string& value)
{
    Forward(name, parameter, value);
}

void AnalyticsManager::ShareEventLog(const std::string& contentType, const std::string& itemId)
{
    GetService()->LogShare(contentType, itemId);
}

void AnalyticsManager::Login()
{
    GetService()->LogLogin();
}

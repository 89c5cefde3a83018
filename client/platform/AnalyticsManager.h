#pragma once
// Forwards the game's analytics events to the analytics service: one generic event form with one parameter,
// the standard share event and the standard login event, which it logs once the service reports itself
// ready. A scene-object singleton (CSingletonScene<AnalyticsManager>::newInstance()) kept across scene loads.
// The service is chosen with SetService (the desktop's JSON-lines file in the data folder when none is set).

#include "client/platform/IAnalyticsService.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>

class AnalyticsManager : public pv::Component
{
public:
    /// Chooses the service for the rest of the run (nullptr: back to the desktop's). Main thread.
    static void SetService(std::shared_ptr<IAnalyticsService> service);
    /// The service: the one set, else the desktop's over the running engine's data folder, made on first
    /// use and kept.
    static std::shared_ptr<IAnalyticsService> GetService();

    /// Logs the event name with one parameter set to value.
    void Log(const std::string& name, const std::string& parameter, float value);
    void Log(const std::string& name, const std::string& parameter, std::int32_t value);
    void Log(const std::string& name, const std::string& parameter, const std::string& value);
    /// Logs the standard share event.
    void ShareEventLog(const std::string& contentType, const std::string& itemId);
    /// Logs the standard login event.
    void Login();
    /// Does nothing; callers get or create the manager.
    void Init() {}

    /// Keeps the manager across scene loads.
    void OnCreate() override;
    /// Asks the service to check its dependencies; the answer (possibly on a worker thread) logs the login
    /// event when the service is available and writes an error line otherwise.
    void OnStart() override;

private:
    static void Forward(const std::string& name, const std::string& parameter, const AnalyticsValue& value);
};

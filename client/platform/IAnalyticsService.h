#pragma once
// The analytics service as the game sees it: custom events with one parameter, the standard share and login
// events, and the check of the service's dependencies. Every call may come from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

/// An event parameter's value.
using AnalyticsValue = std::variant<std::int32_t, float, std::string>;

class IAnalyticsService
{
public:
    /// The dependency check's answer when the service can be used.
    static constexpr int kAvailable = 0;

    virtual ~IAnalyticsService() = default;
    /// Checks (and repairs where it can) what the service needs; done gets the status, kAvailable when the
    /// service is ready, possibly on another thread.
    virtual void CheckAndFixDependencies(std::function<void(int status)> done) = 0;
    /// Logs the event name with one parameter.
    virtual void LogEvent(std::string_view name, std::string_view parameter, const AnalyticsValue& value) = 0;
    /// Logs the standard share event with its content type and item id.
    virtual void LogShare(std::string_view contentType, std::string_view itemId) = 0;
    /// Logs the standard login event.
    virtual void LogLogin() = 0;
};

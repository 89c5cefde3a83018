#pragma once
// The analytics service of the desktop: every event becomes one JSON line appended to analytics.jsonl in
// the data folder, {"time": "...Z", "event": name, "params": {parameter: value}}, the standard ones under the
// names "share" (content_type, item_id) and "login". Lines are written whole under one lock, so events
// logged from several threads never interleave. The dependency check runs on a worker thread (it checks
// that the file can be appended to); the events logged after it wait for its answer, so the file's order
// is the order of the calls. (A web page has no threads: there the check runs in the call.)

#include "client/platform/IAnalyticsService.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class DesktopAnalyticsService : public IAnalyticsService
{
public:
    /// The file's name in the data folder.
    static constexpr const char* kFileName = "analytics.jsonl";
    /// The dependency check's answer when the file cannot be written.
    static constexpr int kUnavailable = 3;

    /// Writes to dataDir/analytics.jsonl; now gives the wall-clock time of a line (system clock by
    /// default).
    explicit DesktopAnalyticsService(std::filesystem::path dataDir,
                                     std::function<std::string()> now = nullptr);
    /// Waits for a dependency check still running.
    ~DesktopAnalyticsService() override;

    void CheckAndFixDependencies(std::function<void(int status)> done) override;
    void LogEvent(std::string_view name, std::string_view parameter, const AnalyticsValue& value) override;
    void LogShare(std::string_view contentType, std::string_view itemId) override;
    void LogLogin() override;

    const std::filesystem::path& File() const { return m_file; }
    /// Waits until a running dependency check has answered.
    void WaitForCheck();

    /// The current UTC time as "yyyy-MM-ddTHH:mm:ss.mmmZ".
    static std::string UtcNow();

private:
    void Append(const nlohmann::json& entry);
    int Check() const;

    std::filesystem::path m_file;
    std::function<std::string()> m_now;
    std::mutex m_writeMutex; // one line at a time
    std::mutex m_checkMutex; // the check thread
    std::thread m_check;
};

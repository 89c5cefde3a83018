/*
 * Turns each analytics call into one JSON object and appends it to a file as a line.
 * CheckAndFixDependencies tries the file on a thread of its own, and LogEvent and LogShare join
 * that thread before they write. LogLogin goes straight to Append, since it may run inside the
 * check's answer. One mutex guards the thread handle and another the file, so a writer never holds
 * up the handover of the handle.
 */
#include "client/platform/desktop/DesktopAnalyticsService.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace
{
nlohmann::json ToJson(const AnalyticsValue& value)
{
    // The generic lambda is instantiated for each alternative of the variant, so a number stays a
    // JSON number and a text a JSON string.
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}
} // namespace

DesktopAnalyticsService::DesktopAnalyticsService(std::filesystem::path dataDir,
                                                 std::function<std::string()> now)
    : m_file(std::move(dataDir) / kFileName), m_now(now ? std::move(now) : UtcNow)
{
}

DesktopAnalyticsService::~DesktopAnalyticsService()
{
    WaitForCheck();
}

std::string DesktopAnalyticsService::UtcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: 1700000000123 ms since the epoch gives
    // 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

void DesktopAnalyticsService::CheckAndFixDependencies(std::function<void(int status)> done)
{
    // An earlier check has to be joined first, because assigning to a std::thread that is still
    // joinable ends the program.
    WaitForCheck();
#ifdef __EMSCRIPTEN__
    // A web page starts no thread: the check runs here and answers at once.
    const int status = Check();
    if (done)
        done(status);
#else
    // Held until m_check has its new value. If the answer calls WaitForCheck very early, it blocks
    // here and then finds its own id in m_check.
    const std::lock_guard lock(m_checkMutex);
    m_check = std::thread(
        [this, done = std::move(done)]
        {
            const int status = Check();
            if (done)
                done(status);
        });
#endif
}

int DesktopAnalyticsService::Check() const
{
    std::error_code error;
    // The error code only keeps this from throwing; a folder that could not be made shows when the
    // probe fails to open. Append mode creates a missing file and leaves existing lines alone.
    std::filesystem::create_directories(m_file.parent_path(), error);
    std::ofstream probe(m_file, std::ios::app);
    return probe ? kAvailable : kUnavailable;
}

void DesktopAnalyticsService::WaitForCheck()
{
    std::thread running;
    {
        const std::lock_guard lock(m_checkMutex);
        // The check thread may get here through its own answer, and a thread cannot join itself,
        // so it passes without waiting.
        if (m_check.joinable() && m_check.get_id() != std::this_thread::get_id())
            running = std::move(m_check);
    }
    // Joined after the lock is released; otherwise an answer that calls WaitForCheck would wait
    // for the mutex while this thread waits for the answer.
    if (running.joinable())
        running.join();
}

void DesktopAnalyticsService::LogEvent(std::string_view name, std::string_view parameter,
                                       const AnalyticsValue& value)
{
    nlohmann::json params = nlohmann::json::object();
    params[std::string(parameter)] = ToJson(value);
    WaitForCheck();
    Append(nlohmann::json{{"time", m_now()}, {"event", name}, {"params", std::move(params)}});
}

void DesktopAnalyticsService::LogShare(std::string_view contentType, std::string_view itemId)
{
    WaitForCheck();
    Append(nlohmann::json{{"time", m_now()},
                          {"event", "share"},
                          {"params", {{"content_type", contentType}, {"item_id", itemId}}}});
}

void DesktopAnalyticsService::LogLogin()
{
    // Also called by the dependency check's answer, on its own thread: no wait here.
    Append(nlohmann::json{{"time", m_now()}, {"event", "login"}, {"params", nlohmann::json::object()}});
}

void DesktopAnalyticsService::Append(const nlohmann::json& entry)
{
    // Texts that are not UTF-8 are written with replacement characters rather than dropping the line.
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::lock_guard lock(m_writeMutex);
    std::ofstream out(m_file, std::ios::app | std::ios::binary);
    out << line << '\n';
    // Flushing before the test brings out write errors that would otherwise stay hidden in the
    // stream's buffer.
    out.flush();
    if (!out)
        pv::Log::Warning("analytics: could not append to " + m_file.string());
}

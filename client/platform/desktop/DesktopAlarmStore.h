#pragma once
// Local notifications of the desktop: kept in "alarms.json" in the data folder, one per request code (a new
// one under a code replaces the old), listed by the game's --list-alarms flag. The notification time is
// taken as seconds after the request.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// One scheduled notification.
struct DesktopAlarm
{
    std::int32_t requestCode = 0;
    std::string title;
    std::string message;
    std::int64_t delaySeconds = 0; ///< the time argument as given
    std::int64_t dueUnixTime = 0;  ///< seconds since 1970 (UTC) when it falls due
};

class DesktopAlarmStore
{
public:
    /// Keeps the alarms of dataDir.
    explicit DesktopAlarmStore(std::filesystem::path dataDir);

    /// Stores an alarm, replacing one with the same code. Returns false when the file cannot be written.
    bool Schedule(const DesktopAlarm& alarm);

    /// Removes the alarm of that code. Returns whether there was one.
    bool Cancel(std::int32_t requestCode);

    /// Every stored alarm, by request code.
    std::vector<DesktopAlarm> List() const;

    /// Human-readable listing: one line per alarm with code, due time (UTC), "due" when nowUnixTime has
    /// reached it, title and message; "no alarms" when empty.
    static std::string Format(const std::vector<DesktopAlarm>& alarms, std::int64_t nowUnixTime);

private:
    bool Save(const std::vector<DesktopAlarm>& alarms) const;

    std::filesystem::path m_file;
};

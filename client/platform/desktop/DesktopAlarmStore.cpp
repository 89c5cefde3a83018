/*
 * Keeps notifications as a JSON array in one file and holds no copy of them in memory. Schedule
 * and Cancel both read the whole list through List, change it and hand it to Save, which replaces
 * the file's content. List checks the shape of each entry before converting it, so one odd entry
 * does not cost the others. Format works only on the list it is given and never touches the file.
 */
#include "client/platform/desktop/DesktopAlarmStore.h"

#include "client/platform/desktop/DataFolderFiles.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <limits>
#include <sstream>

namespace
{
// A code that fits 32 bits, text title and message, and whole-number delay and due time where present.
bool IsAlarmEntry(const nlohmann::json& entry)
{
    // The presence test comes before the lookup because indexing a const JSON object by a missing
    // key is undefined.
    if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_number_integer())
        return false;
    const nlohmann::json& code = entry["code"];
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. 3000000000 fails the first test and -3000000000 the second; either
    // would be cut to another code by the 32-bit conversion in List.
    if (code.is_number_unsigned() ? code.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                  : (code.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                     code.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
        return false;
    for (const char* text : {"title", "message"})
        if (entry.contains(text) && !entry[text].is_string())
            return false;
    // A fraction such as 1.5 fails the integer test. 9223372036854775808 is an integer but one
    // above the signed 64-bit maximum, and would turn negative when List reads it.
    for (const char* number : {"delay", "due"})
        if (entry.contains(number) &&
            !(entry[number].is_number_integer() &&
              (!entry[number].is_number_unsigned() ||
               entry[number].get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))))
            return false;
    return true;
}
} // namespace

DesktopAlarmStore::DesktopAlarmStore(std::filesystem::path dataDir)
    : m_file(std::move(dataDir) / "alarms.json")
{
}

bool DesktopAlarmStore::Schedule(const DesktopAlarm& alarm)
{
    std::vector<DesktopAlarm> alarms = List();
    // Erasing before appending keeps one entry per request code. The new alarm goes last whatever
    // its code, as List sorts when it reads.
    std::erase_if(alarms, [&](const DesktopAlarm& a) { return a.requestCode == alarm.requestCode; });
    alarms.push_back(alarm);
    return Save(alarms);
}

bool DesktopAlarmStore::Cancel(std::int32_t requestCode)
{
    std::vector<DesktopAlarm> alarms = List();
    // When nothing was removed the file is left as it is, not rewritten.
    if (std::erase_if(alarms, [&](const DesktopAlarm& a) { return a.requestCode == requestCode; }) == 0)
        return false;
    Save(alarms);
    return true;
}

std::vector<DesktopAlarm> DesktopAlarmStore::List() const
{
    std::vector<DesktopAlarm> alarms;
    const auto text = DataFolderFiles::Read(m_file);
    if (!text)
        return alarms;
    // With exceptions turned off, a syntax error gives a discarded value, which is not an array.
    // Broken text and a valid document with another root therefore take the same path below.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array())
    {
        pv::Log::Warning(m_file.string() + " is unreadable; kept aside and started empty");
        // Schedule saves what this method returns plus one alarm, so the unreadable content has to
        // be moved away before an empty list goes back.
        DataFolderFiles::KeepAside(m_file);
        return alarms;
    }
    for (const nlohmann::json& entry : doc)
    {
        // Entries of another shape (hand-edited or from another build) are skipped, never thrown on.
        if (!IsAlarmEntry(entry))
        {
            pv::Log::Warning(m_file.string() + ": an alarm entry of the wrong shape is skipped");
            continue;
        }
        DesktopAlarm alarm;
        alarm.requestCode = entry["code"].get<std::int32_t>();
        alarm.title = entry.value("title", "");
        alarm.message = entry.value("message", "");
        // The default's type sets the type read: a plain 0 would fetch an int and cut large
        // values. A missing field takes the default, and one of the wrong type was already refused
        // by IsAlarmEntry.
        alarm.delaySeconds = entry.value("delay", std::int64_t{0});
        alarm.dueUnixTime = entry.value("due", std::int64_t{0});
        alarms.push_back(std::move(alarm));
    }
    std::sort(alarms.begin(), alarms.end(),
              [](const DesktopAlarm& a, const DesktopAlarm& b) { return a.requestCode < b.requestCode; });
    return alarms;
}

bool DesktopAlarmStore::Save(const std::vector<DesktopAlarm>& alarms) const
{
    nlohmann::json doc = nlohmann::json::array();
    for (const DesktopAlarm& a : alarms)
        doc.push_back({{"code", a.requestCode},
                       {"title", a.title},
                       {"message", a.message},
                       {"delay", a.delaySeconds},
                       {"due", a.dueUnixTime}});
    // Without the replace handler, dump throws on a title or message that is not valid UTF-8.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!DataFolderFiles::WriteAtomically(m_file, text))
    {
        pv::Log::Warning("could not write " + m_file.string());
        return false;
    }
    return true;
}

std::string DesktopAlarmStore::Format(const std::vector<DesktopAlarm>& alarms, std::int64_t nowUnixTime)
{
    if (alarms.empty())
        return "no alarms\n";
    std::ostringstream out;
    for (const DesktopAlarm& a : alarms)
    {
        const std::time_t due = static_cast<std::time_t>(a.dueUnixTime);
        std::tm utc{};
        ::gmtime_r(&due, &utc);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
        // The due moment itself counts as due: an alarm for 86400 prints 1970-01-02 00:00:00 UTC
        // and is marked from nowUnixTime 86400 on.
        out << "alarm " << a.requestCode << "  " << when << (nowUnixTime >= a.dueUnixTime ? "  due" : "")
            << "  " << a.title << ": " << a.message << "\n";
    }
    return out.str();
}

// The game executable. Until the game's scenes arrive it offers the platform diagnostics:
//   prismvolley --print-device-facts [--data-dir DIR]   the desktop plug-in's device-facts text
//   prismvolley --list-alarms [--data-dir DIR]          the local notifications kept in the data folder

#include "client/core/CDefine.h"
#include "client/core/ClientConfig.h"
#include "client/platform/desktop/DesktopAlarmStore.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/platform/desktop/DesktopPluginFlags.h"
#include "engine/core/Paths.h"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace
{
void PrintUsage(std::ostream& out)
{
    out << "usage: prismvolley --print-device-facts | --list-alarms [options]\n"
        << "  --print-device-facts    print package|version name|version code|country|logger count|device "
           "id\n"
        << "  --list-alarms           list the local notifications kept in the data folder\n"
        << DesktopPluginFlags::Help();
}

std::int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

int main(int argc, char** argv)
{
    // assets/client.conf (or --config=PATH), then PV_<KEY> variables, then --key=value flags.
    const std::vector<std::string> args = CDefine::ConfigureFromRun(std::vector<std::string>(argv + 1, argv + argc));

    DesktopPluginSettings settings;
    settings.dataDir = pv::Paths::DefaultDataDir();
    settings.accountUrl = CDefine::ACCOUNT_URL;
    settings.packageName = CDefine::APP_PACKAGE_NAME;
    std::vector<std::string> problems;
    const std::vector<std::string> rest = DesktopPluginFlags::Apply(args, settings, problems);
    for (const std::string& problem : problems)
        std::cerr << "prismvolley: " << problem << "\n";
    if (!problems.empty() || rest.size() != 1)
    {
        if (rest.size() == 1 && rest[0] == "--has-game")
            return 1;
        PrintUsage(std::cerr);
        return 2;
    }

    const std::string& command = rest[0];
    if (command == "--print-device-facts")
    {
        DesktopPlugin plugin(settings);
        std::cout << plugin.DeviceFacts() << "\n";
        return 0;
    }
    if (command == "--list-alarms")
    {
        std::cout << DesktopAlarmStore::Format(DesktopAlarmStore(settings.dataDir).List(), UnixNow());
        return 0;
    }
    if (command == "--has-game")
    {
        std::cerr << "prismvolley: the game's scenes are not built yet\n";
        return 1;
    }
    if (command == "--help" || command == "-h")
    {
        PrintUsage(std::cout);
        return 0;
    }
    PrintUsage(std::cerr);
    return 2;
}

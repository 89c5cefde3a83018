// The game executable.
//   prismvolley [--scene NAME] [--param KEY=VALUE ...] [--no-network]   play in a window (the lobby first)
//   prismvolley --headless --scene NAME --param k=v --seed N --seconds S [--no-draw] [--capture PNG]
//               [--report JSON] [--data-dir DIR]                         a headless run (tests, tools)
//   prismvolley --print-device-facts [--data-dir DIR]   the desktop plug-in's device-facts text
//   prismvolley --list-alarms [--data-dir DIR]          the local notifications kept in the data folder

#include "client/core/CDefine.h"
#include "client/core/ClientConfig.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopAlarmStore.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/platform/desktop/DesktopPluginFlags.h"
#include "client/runner/GameRunner.h"
#include "client/runner/RunOptions.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace
{
void PrintUsage(std::ostream& out)
{
    out << "usage: prismvolley [options]                 play\n"
        << "       prismvolley --print-device-facts | --list-alarms [options]\n"
        << RunOptions::Usage()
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

bool Has(const std::vector<std::string>& args, const char* flag)
{
    return std::find(args.begin(), args.end(), flag) != args.end();
}

int RunDiagnostic(const std::vector<std::string>& args)
{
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
        PrintUsage(std::cerr);
        return 2;
    }
    if (rest[0] == "--print-device-facts")
    {
        DesktopPlugin plugin(settings);
        std::cout << plugin.DeviceFacts() << "\n";
        return 0;
    }
    std::cout << DesktopAlarmStore::Format(DesktopAlarmStore(settings.dataDir).List(), UnixNow());
    return 0;
}

/// The desktop plug-in of a game run, from its flags (--no-network, --fail-sign-in, --no-opener, ...); the
/// data folder stays an argument of the engine too. Returns the other arguments; nothing on a bad flag.
std::optional<std::vector<std::string>> UseDesktopPlugin(const std::vector<std::string>& args)
{
    DesktopPluginSettings settings;
    settings.accountUrl = CDefine::ACCOUNT_URL;
    settings.packageName = CDefine::APP_PACKAGE_NAME;
    settings.achievementTable =
        ClientConfig::AssetsDirFromArguments(args).value_or(pv::Paths::DefaultAssetsDir()) /
        "K5_achieve_table.xml";
    std::vector<std::string> problems;
    std::vector<std::string> rest = DesktopPluginFlags::Apply(args, settings, problems);
    for (const std::string& problem : problems)
        std::cerr << "prismvolley: " << problem << "\n";
    if (!problems.empty())
        return std::nullopt;
    if (settings.dataDir.empty())
        settings.dataDir = pv::Paths::DefaultDataDir();
    else
        rest.insert(rest.end(), {"--data-dir", settings.dataDir.string()});
    AndroidManager::SetActivity(std::make_shared<DesktopPlugin>(std::move(settings)));
    return rest;
}

int RunGame(const std::vector<std::string>& allArgs)
{
    const std::optional<std::vector<std::string>> args = UseDesktopPlugin(allArgs);
    if (!args)
    {
        PrintUsage(std::cerr);
        return 2;
    }
    std::string error;
    std::optional<RunOptions> options = RunOptions::Parse(*args, error);
    if (!options)
    {
        std::cerr << "prismvolley: " << error << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (options->app.help)
    {
        PrintUsage(std::cout);
        return 0;
    }
    options->deviceLanguage = true;
    GameRunner runner(std::move(*options));
    if (!runner.Init())
        return runner.GetError().empty() ? 1 : 2; // a refused replay or an unknown scene is bad input
    return runner.Run();
}
} // namespace

int main(int argc, char** argv)
{
    // assets/client.conf (or --config=PATH), then PV_<KEY> variables, then --key=value flags.
    const std::vector<std::string> args =
        CDefine::ConfigureFromRun(std::vector<std::string>(argv + 1, argv + argc));
    if (Has(args, "--has-game"))
        return 0;
    if (Has(args, "--print-device-facts") || Has(args, "--list-alarms"))
        return RunDiagnostic(args);
    return RunGame(args);
}

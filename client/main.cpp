// The game executable.
//   prismvolley [--scene NAME] [--param KEY=VALUE ...] [--no-network]   play in a window (the lobby first)
//   prismvolley --headless --scene NAME --param k=v --seed N --seconds S [--no-draw] [--capture PNG]
//               [--report JSON] [--data-dir DIR]                         a headless run (tests, tools)
//   prismvolley --print-device-facts [--data-dir DIR]   the desktop plug-in's device-facts text
//   prismvolley --list-alarms [--data-dir DIR]          the local notifications kept in the data folder
// Every option is in `prismvolley --help` (GameCommandLine); a bad argument exits with 2.

#include "client/core/CDefine.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopAlarmStore.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/runner/GameCommandLine.h"
#include "client/runner/GameRunner.h"
#include "engine/core/Paths.h"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace
{
std::int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The desktop plug-in's settings from the command line and the applied configuration.
DesktopPluginSettings PluginSettings(GameCommandLine& line)
{
    DesktopPluginSettings settings = line.Plugin();
    const pv::AppOptions& app = line.Run().app;
    settings.dataDir = app.dataDir.empty() ? pv::Paths::DefaultDataDir() : app.dataDir;
    settings.accountUrl = CDefine::ACCOUNT_URL;
    settings.packageName = CDefine::APP_PACKAGE_NAME;
    settings.achievementTable =
        (app.assetsDir.empty() ? pv::Paths::DefaultAssetsDir() : app.assetsDir) / "K5_achieve_table.xml";
    return settings;
}

int RunDiagnostic(GameCommandLine& line)
{
    const DesktopPluginSettings settings = PluginSettings(line);
    if (line.GetTask() == GameCommandLine::Task::PrintDeviceFacts)
    {
        DesktopPlugin plugin(settings);
        std::cout << plugin.DeviceFacts() << "\n";
        return 0;
    }
    std::cout << DesktopAlarmStore::Format(DesktopAlarmStore(settings.dataDir).List(), UnixNow());
    return 0;
}

int RunGame(GameCommandLine& line)
{
    AndroidManager::SetActivity(std::make_shared<DesktopPlugin>(PluginSettings(line)));
    RunOptions options = line.Run();
    options.deviceLanguage = true;
    GameRunner runner(std::move(options));
    if (!runner.Init())
        return runner.GetError().empty() ? 1 : 2; // a refused replay or an unknown scene is bad input
    return runner.Run();
}
} // namespace

int main(int argc, char** argv)
{
    GameCommandLine line;
    if (const std::optional<std::string> problem =
            line.Parse(std::vector<std::string>(argv + 1, argv + argc)))
    {
        std::cerr << "prismvolley: " << *problem << "\n" << line.Help();
        return 2;
    }
    if (line.HelpAsked())
    {
        std::cout << line.Help();
        return 0;
    }
    if (line.GetTask() == GameCommandLine::Task::TellItIsTheGame)
        return 0;
    // assets/client.conf (or --config PATH), then PV_<KEY> variables, then the configuration's flags.
    CDefine::ConfigureFromRun(line.Config(), line.Run().app.assetsDir);
    if (line.GetTask() == GameCommandLine::Task::Play)
        return RunGame(line);
    return RunDiagnostic(line);
}

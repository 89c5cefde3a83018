#pragma once
// The game executable's whole command line, read by one parser with one generated --help (pv::CommandLine):
// the engine's options and the runner's (RunOptions, with the placeholder ads' --ads), the desktop plug-in's
// (DesktopPluginFlags), the client configuration's and two diagnostics:
//   --config PATH           read the configuration from PATH in place of client.conf
//   --<key> VALUE           a configuration key, e.g. --account-server=URL (or --account_server=URL)
//   --print-device-facts    print the desktop plug-in's device facts
//   --list-alarms           list the local notifications kept in the data folder
// A diagnostic takes the data folder, the plug-in's and the configuration's options and no others.
// --has-game (not in the usage text) only tells that this is the game: it does nothing else.

#include "client/core/ClientConfig.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/runner/RunOptions.h"
#include "engine/app/CommandLine.h"

#include <optional>
#include <string>
#include <vector>

class GameCommandLine
{
public:
    /// What the command line asks the executable to do.
    enum class Task
    {
        Play,
        PrintDeviceFacts,
        ListAlarms,
        TellItIsTheGame
    };
    /// Headings of the configuration's and the diagnostics' options in the usage text.
    static constexpr const char* kConfigHeading = "Configuration";
    static constexpr const char* kDiagnosticsHeading = "Diagnostics";

    GameCommandLine();
    GameCommandLine(const GameCommandLine&) = delete;
    GameCommandLine& operator=(const GameCommandLine&) = delete;

    /// Reads the arguments (without the program name): nothing when they are good, else what is wrong.
    std::optional<std::string> Parse(const std::vector<std::string>& args);
    /// True when the arguments asked for the usage text.
    bool HelpAsked() const { return m_line.HelpAsked(); }
    /// The usage text.
    std::string Help() const { return m_line.Help(); }

    Task GetTask() const;
    /// The run's options (the engine's among them).
    RunOptions& Run() { return m_run; }
    /// The desktop plug-in's flags (its data folder is the engine's, Run().app.dataDir).
    const DesktopPluginSettings& Plugin() const { return m_plugin; }
    /// The configuration's file and flags, for CDefine::ConfigureFromRun.
    const ClientConfig::RunFlags& Config() const { return m_config; }

private:
    void AddConfigFlags();
    void AddDiagnostics();
    /// What is wrong with the options given to a diagnostic, if anything.
    std::optional<std::string> CheckDiagnostic() const;

    pv::CommandLine m_line;
    RunOptions m_run;
    DesktopPluginSettings m_plugin;
    ClientConfig::RunFlags m_config;
    bool m_printDeviceFacts = false;
    bool m_listAlarms = false;
    bool m_hasGame = false;
};

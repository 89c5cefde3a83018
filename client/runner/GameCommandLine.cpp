/*
 * Registers every option on one parser that writes into this object's members, then derives the
 * task from the flags it set. The constructor does the registering, so Parse can check the result
 * and GetTask is meaningful only after it. The option callbacks hold this, so the object has to
 * stay where it was built.
 */
#include "client/runner/GameCommandLine.h"

#include "client/platform/desktop/DesktopPluginFlags.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace
{
/// The headings whose options a diagnostic takes, besides the data folder and --help.
bool DiagnosticTakes(const CLI::Option& option)
{
    const std::string& group = option.get_group();
    // CLI11 keeps long names without their dashes, hence "data-dir" and "help".
    const std::vector<std::string>& names = option.get_lnames();
    return group == DesktopPluginFlags::kHeading || group == GameCommandLine::kConfigHeading ||
           group == GameCommandLine::kDiagnosticsHeading ||
           std::find(names.begin(), names.end(), "data-dir") != names.end() ||
           std::find(names.begin(), names.end(), "help") != names.end();
}
} // namespace

GameCommandLine::GameCommandLine()
    : m_line("prismvolley",
             {"[options]                 play", "--print-device-facts | --list-alarms [options]"})
{
    CLI::App& app = m_line.App();
    RunOptions::AddTo(app, m_run);
    DesktopPluginFlags::AddTo(app, m_plugin);
    AddConfigFlags();
    AddDiagnostics();
    app.footer("A configuration option overrides its key in client.conf and its PV_<KEY> variable "
               "(PV_ACCOUNT_SERVER\n"
               "for account_server).");
}

void GameCommandLine::AddConfigFlags()
{
    CLI::App& app = m_line.App();
    // The heading applies to options created after this call, so it has to come first.
    // DiagnosticTakes relies on it to recognise them.
    app.option_defaults()->group(kConfigHeading);
    pv::CommandLine::AddValue(app, "--config", "PATH",
                              "read the configuration from PATH in place of client.conf",
                              [this](const std::string& path) -> std::optional<std::string>
                              {
                                  m_config.file = path;
                                  return std::nullopt;
                              });
    for (const ClientConfig::Entry& entry : ClientConfig::Entries())
    {
        const std::string key(entry.key);
        std::string dashed = key;
        std::replace(dashed.begin(), dashed.end(), '_', '-');
        // The key account_server gives "--account-server,--account_server"; a key without an
        // underscore gets a single name.
        const std::string names = "--" + dashed + (dashed == key ? "" : ",--" + key);
        pv::CommandLine::AddValue(app, names, "VALUE", std::string(entry.meaning),
                                  [this, key](const std::string& value) -> std::optional<std::string>
                                  {
                                      m_config.values.emplace_back(key, value);
                                      return std::nullopt;
                                  });
    }
}

void GameCommandLine::AddDiagnostics()
{
    CLI::App& app = m_line.App();
    app.option_defaults()->group(kDiagnosticsHeading);
    CLI::Option* facts =
        app.add_flag("--print-device-facts", m_printDeviceFacts,
                     "print package|version name|version code|country|logger count|device id");
    // Giving both diagnostics is a parse error, so GetTask never has to choose between them.
    app.add_flag("--list-alarms", m_listAlarms, "list the local notifications kept in the data folder")
        ->excludes(facts);
    // An empty group keeps the flag out of the usage text.
    app.add_flag("--has-game", m_hasGame)->group("");
}

std::optional<std::string> GameCommandLine::Parse(const std::vector<std::string>& args)
{
    if (std::optional<std::string> problem = m_line.Parse(args))
        return problem;
    // A request for help ends here, before the option checks could turn it into an error.
    if (HelpAsked())
        return std::nullopt;
    if (GetTask() == Task::PrintDeviceFacts || GetTask() == Task::ListAlarms)
        return CheckDiagnostic();
    return m_run.Finish();
}

GameCommandLine::Task GameCommandLine::GetTask() const
{
    // Tested first, so --has-game wins over a diagnostic given with it, and Parse then skips
    // CheckDiagnostic.
    if (m_hasGame)
        return Task::TellItIsTheGame;
    if (m_printDeviceFacts)
        return Task::PrintDeviceFacts;
    return m_listAlarms ? Task::ListAlarms : Task::Play;
}

std::optional<std::string> GameCommandLine::CheckDiagnostic() const
{
    for (const CLI::Option* option : m_line.App().get_options())
    {
        // A count above 0 means the option was given. The first one refused is reported, under its
        // first long name.
        if (option->count() > 0 && !DiagnosticTakes(*option))
            return "--" + option->get_lnames().front() +
                   " does not go with --print-device-facts or --list-alarms";
    }
    return std::nullopt;
}

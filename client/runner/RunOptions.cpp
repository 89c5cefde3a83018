/*
 * Builds the options of a game run from its command line. Parse creates a RunOptions, and AddTo
 * registers handlers that write straight into its fields as the arguments are read. Finish then
 * makes the checks that depend on several options at once, so it comes after the reading. A
 * handler refuses a value by returning a message, or for --param by throwing CLI11's
 * ValidationError.
 */
#include "client/runner/RunOptions.h"

#include "client/platform/desktop/DesktopAdFlags.h"
#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string_view>

namespace
{
using pv::CommandLine;

constexpr double kSlowestScale = 0.15;
constexpr int kFramesPerSecond = 60;
constexpr int kSpareFrames = 120;

bool ParseSeconds(std::string_view text, double& seconds)
{
    try
    {
        std::size_t used = 0;
        seconds = std::stod(std::string(text), &used);
        // stod stops at the first character it cannot use, so the length test refuses 10s. It also
        // reads nan and inf, which isfinite refuses.
        return used == text.size() && std::isfinite(seconds) && seconds > 0.0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

/// --param KEY=VALUE, as often as wanted; a later value of a key replaces an earlier one.
void AddParams(CLI::App& app, std::map<std::string, std::string>& params)
{
    // The handler keeps a reference, so the map has to outlive the parsing. TakeAll collects the
    // pairs of repeated options, and one value per --param keeps it from swallowing the arguments
    // after it.
    app.add_option_function<std::vector<std::string>>(
           "--param",
           [&params](const std::vector<std::string>& pairs)
           {
               for (const std::string& pair : pairs)
               {
                   const std::size_t eq = pair.find('=');
                   if (eq == std::string::npos || eq == 0)
                       throw CLI::ValidationError("--param needs KEY=VALUE, not \"" + pair + "\"");
                   params[pair.substr(0, eq)] = pair.substr(eq + 1);
               }
           },
           "a scene parameter, e.g. --param mode=Challenge (repeatable)")
        ->type_name("KEY=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1)
        ->allow_extra_args(false);
}

/// A file the run writes or reads.
void AddFile(CLI::App& app, const std::string& name, const std::string& description,
             std::filesystem::path& file)
{
    // Only the path is stored; nothing is opened or checked here.
    CommandLine::AddValue(app, name, "FILE", description,
                          [&file](const std::string& path) -> std::optional<std::string>
                          {
                              file = path;
                              return std::nullopt;
                          });
}
} // namespace

int RunOptions::FrameCap() const
{
    if (seconds <= 0.0)
        return 0;
    // At the slowest scale one game second takes 60 / 0.15 = 400 frames, so 30 seconds give 12000
    // and, with the spare ones, 12120.
    const double frames = std::ceil(seconds * kFramesPerSecond / kSlowestScale) + kSpareFrames;
    // Above roughly 5 million seconds the count is held at a value that still fits an int; casting
    // a larger double would be undefined.
    return frames > 2.0e9 ? 2000000000 : static_cast<int>(frames);
}

void RunOptions::AddTo(CLI::App& app, RunOptions& options)
{
    pv::AppOptions::AddTo(app, options.app);
    // CLI11 applies these defaults to options added later, so the engine's options are registered
    // first and stay out of this heading.
    app.option_defaults()->group(kHeading);
    CommandLine::AddValue(app, "--scene", "NAME", "the scene to open (LobyScene by default)",
                          [&options](const std::string& name) -> std::optional<std::string>
                          {
                              options.scene = name;
                              return std::nullopt;
                          });
    AddParams(app, options.params);
    CommandLine::AddValue(app, "--seconds", "S", "stop after S seconds of game time, or when the game ends",
                          [&options](const std::string& text) -> std::optional<std::string>
                          {
                              if (!ParseSeconds(text, options.seconds))
                                  return "--seconds needs a positive number, not \"" + text + "\"";
                              return std::nullopt;
                          });
    app.add_flag("--no-draw", options.noDraw, "headless: skip drawing; visibility is still worked out");
    AddFile(app, "--report", "write the run's facts as one JSON object", options.report);
    app.add_flag("--autoplay", options.autoplay, "the game plays itself, through the touches a finger makes");
    AddFile(app, "--record", "write the game's seed and input log as a replay when the run ends",
            options.record);
    AddFile(app, "--replay", "play a recorded game again (in a window, or headless to its report)",
            options.replay);
    CommandLine::AddValue(app, "--continue", "ANSWER",
                          "headless: answer the continue offer, decline or video\n"
                          "(without it the run ends when the offer shows)",
                          [&options](const std::string& answer) -> std::optional<std::string>
                          {
                              if (answer != "decline" && answer != "video")
                                  return "--continue needs \"decline\" or \"video\", not \"" + answer + "\"";
                              options.continueAnswer = answer;
                              return std::nullopt;
                          });
    DesktopAdFlags::AddTo(app, options.ads);
}

std::optional<std::string> RunOptions::Finish()
{
    // The path moves to the runner and the engine's field is emptied. A second call would
    // overwrite capture with that empty path, so Finish runs once.
    capture = app.capture;
    app.capture.clear();
    // Seconds, a frame count or a replay each give the run an end; a run in a window is not held
    // to this.
    if (app.headless && seconds <= 0.0 && app.frames <= 0 && replay.empty())
        return "a headless run needs --seconds or --frames";
    return std::nullopt;
}

std::optional<RunOptions> RunOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    RunOptions options;
    CommandLine line("", {"[options]"});
    AddTo(line.App(), options);
    std::optional<std::string> problem = line.Parse(args);
    // A request for help skips Finish, so --headless --help does not fail for want of an end.
    if (!problem && !line.HelpAsked())
        problem = options.Finish();
    if (problem)
    {
        error = *problem;
        return std::nullopt;
    }
    options.app.help = line.HelpAsked();
    return options;
}

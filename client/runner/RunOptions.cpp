#include "client/runner/RunOptions.h"

#include "client/platform/desktop/DesktopAdFlags.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr double kSlowestScale = 0.15;
constexpr int kFramesPerSecond = 60;
constexpr int kSpareFrames = 120;

bool ParseSeconds(std::string_view text, double& seconds)
{
    try
    {
        std::size_t used = 0;
        seconds = std::stod(std::string(text), &used);
        return used == text.size() && std::isfinite(seconds) && seconds > 0.0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

int RunOptions::FrameCap() const
{
    if (seconds <= 0.0)
        return 0;
    const double frames = std::ceil(seconds * kFramesPerSecond / kSlowestScale) + kSpareFrames;
    return frames > 2.0e9 ? 2000000000 : static_cast<int>(frames);
}

std::optional<RunOptions> RunOptions::Parse(const std::vector<std::string>& allArgs, std::string& error)
{
    RunOptions options;
    std::vector<std::string> adProblems;
    const std::vector<std::string> args = DesktopAdFlags::Apply(allArgs, options.ads, adProblems);
    if (!adProblems.empty())
    {
        error = adProblems.front();
        return std::nullopt;
    }
    std::vector<std::string_view> engineArgs;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--scene" || arg == "--param" || arg == "--seconds" ||
                                arg == "--report" || arg == "--capture" || arg == "--continue" ||
                                arg == "--record" || arg == "--replay";
        if (takesValue && i + 1 >= args.size())
        {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--scene")
        {
            options.scene = args[++i];
        }
        else if (arg == "--param")
        {
            const std::string& pair = args[++i];
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
            {
                error = "--param needs KEY=VALUE, not \"" + pair + "\"";
                return std::nullopt;
            }
            options.params[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        else if (arg == "--seconds")
        {
            if (!ParseSeconds(args[++i], options.seconds))
            {
                error = "--seconds needs a positive number, not \"" + args[i] + "\"";
                return std::nullopt;
            }
        }
        else if (arg == "--report")
        {
            options.report = args[++i];
        }
        else if (arg == "--capture")
        {
            options.capture = args[++i];
        }
        else if (arg == "--record")
        {
            options.record = args[++i];
        }
        else if (arg == "--replay")
        {
            options.replay = args[++i];
        }
        else if (arg == "--no-draw")
        {
            options.noDraw = true;
        }
        else if (arg == "--continue")
        {
            options.continueAnswer = args[++i];
            if (options.continueAnswer != "decline" && options.continueAnswer != "video")
            {
                error = "--continue needs \"decline\" or \"video\", not \"" + options.continueAnswer + "\"";
                return std::nullopt;
            }
        }
        else if (arg == "--autoplay")
        {
            options.autoplay = true;
        }
        else
        {
            engineArgs.emplace_back(arg);
        }
    }
    std::optional<pv::AppOptions> app = pv::AppOptions::Parse(engineArgs, error);
    if (!app)
        return std::nullopt;
    options.app = *app;
    if (options.app.headless && options.seconds <= 0.0 && options.app.frames <= 0 && options.replay.empty())
    {
        error = "a headless run needs --seconds or --frames";
        return std::nullopt;
    }
    return options;
}

std::string RunOptions::Usage()
{
    return pv::AppOptions::Help() +
           "  --scene NAME          the scene to open (LobyScene by default)\n"
           "  --param KEY=VALUE     a scene parameter, e.g. --param mode=Challenge (repeatable)\n"
           "  --seconds S           stop after S seconds of game time, or when the game ends\n"
           "  --no-draw             headless: skip drawing; visibility is still worked out\n"
           "  --report FILE         write the run's facts as one JSON object\n"
           "  --autoplay            the game plays itself, through the touches a finger makes\n"
           "  --record FILE         write the game's seed and input log as a replay when the run ends\n"
           "  --replay FILE         play a recorded game again (in a window, or headless to its report)\n"
           "  --continue ANSWER     headless: answer the continue offer, decline or video\n"
           "                        (without it the run ends when the offer shows)\n" +
           DesktopAdFlags::Help();
}

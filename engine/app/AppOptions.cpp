#include "engine/app/AppOptions.h"

#include <charconv>

namespace pv
{

namespace
{

bool ParseInt(std::string_view text, long long min, long long max, long long& out)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    {
        return false;
    }
    out = value;
    return true;
}

bool ParseSize(std::string_view text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    long long w = 0;
    long long h = 0;
    if (x == std::string_view::npos || !ParseInt(text.substr(0, x), 1, AppOptions::kMaxTargetSide, w) ||
        !ParseInt(text.substr(x + 1), 1, AppOptions::kMaxTargetSide, h) ||
        !AppOptions::IsTargetSizeAllowed(w, h))
    {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

/// "T,R,B,L", each 0 to 16384.
bool ParseInsets(std::string_view text, AppOptions& o)
{
    int* const fields[] = {&o.safeTop, &o.safeRight, &o.safeBottom, &o.safeLeft};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        long long v = 0;
        if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), 0, 16384, v))
            return false;
        *fields[i] = static_cast<int>(v);
        text = i < 3 ? text.substr(comma + 1) : std::string_view{};
    }
    return true;
}

} // namespace

bool AppOptions::IsTargetSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxTargetSide && height <= kMaxTargetSide &&
           width * height <= kMaxTargetPixels;
}

std::string AppOptions::TargetSizeRule()
{
    return "each side 1 to " + std::to_string(kMaxTargetSide) + " pixels and at most " +
           std::to_string(kMaxTargetPixels) + " pixels in all";
}

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string_view>& args, std::string& error)
{
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string_view arg = args[i];
        const auto value = [&](std::string_view& out) -> bool
        {
            if (i + 1 >= args.size())
            {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string_view v;
        long long n = 0;
        if (arg == "--headless")
        {
            o.headless = true;
        }
        else if (arg == "--never-sleep")
        {
            o.neverSleep = true;
        }
        else if (arg == "--show-fps")
        {
            o.showFps = true;
        }
        else if (arg == "--software")
        {
            o.software = true;
        }
        else if (arg == "--gl")
        {
            o.gl = true;
        }
        else if (arg == "--time-startup")
        {
            o.timeStartup = true;
        }
        else if (arg == "--help" || arg == "-h")
        {
            o.help = true;
        }
        else if (arg == "--frames" || arg == "--fps" || arg == "--seed")
        {
            if (!value(v))
            {
                return std::nullopt;
            }
            const long long max = arg == "--seed" ? INT64_MAX : 100000000;
            if (!ParseInt(v, arg == "--frames" ? 1 : 0, max, n))
            {
                error = std::string(arg) + ": not a valid number: " + std::string(v);
                return std::nullopt;
            }
            if (arg == "--frames")
            {
                o.frames = static_cast<int>(n);
            }
            else if (arg == "--fps")
            {
                o.targetFrameRate = static_cast<int>(n);
            }
            else
            {
                o.seed = static_cast<std::uint64_t>(n);
            }
        }
        else if (arg == "--capture" || arg == "--data-dir" || arg == "--assets-dir")
        {
            if (!value(v))
            {
                return std::nullopt;
            }
            if (v.empty())
            {
                error = std::string(arg) + " needs a path";
                return std::nullopt;
            }
            (arg == "--capture"    ? o.capture
             : arg == "--data-dir" ? o.dataDir
                                   : o.assetsDir) = std::filesystem::path(v);
        }
        else if (arg == "--size")
        {
            if (!value(v))
            {
                return std::nullopt;
            }
            if (!ParseSize(v, o.width, o.height))
            {
                error = "--size: expected WIDTHxHEIGHT with " + TargetSizeRule() + ", got " +
                        std::string(v.substr(0, 40));
                return std::nullopt;
            }
            o.sizeGiven = true;
        }
        else if (arg == "--safe-area")
        {
            if (!value(v))
            {
                return std::nullopt;
            }
            if (!ParseInsets(v, o))
            {
                error = "--safe-area: expected TOP,RIGHT,BOTTOM,LEFT in pixels, got " + std::string(v);
                return std::nullopt;
            }
        }
        else
        {
            error = "unknown option: " + std::string(arg);
            return std::nullopt;
        }
    }
    return o;
}

std::optional<AppOptions> AppOptions::Parse(int argc, char** argv, std::string& error)
{
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
    {
        args.emplace_back(argv[i]);
    }
    return Parse(args, error);
}

std::string AppOptions::Usage(std::string_view program)
{
    return "usage: " + std::string(program) + " [options]\n" + Help();
}

std::string AppOptions::Help()
{
    return "  --headless            draw offscreen with the software renderer, no display needed\n"
           "  --frames N            stop after N frames (headless without it: 1 frame)\n"
           "  --capture FILE        write the last frame as PNG (relative paths: the current folder)\n"
           "  --data-dir DIR        data folder: settings, log, captures ($XDG_DATA_HOME/prismvolley)\n"
           "  --assets-dir DIR      folder of the shipped tables, texts and art\n"
           "  --size WxH            picture size in pixels (default 450x800); a window opens at that size\n"
           "                        instead of its remembered one, and keeps its shape when resized\n"
           "  --safe-area T,R,B,L   insets of the screen's safe area in pixels (a phone's notch and home bar)\n"
           "  --fps N               target frame rate of the window (default 60; 0 = as fast as possible)\n"
           "  --never-sleep         keep the display awake\n"
           "  --show-fps            draw the frames-per-second read-out\n"
           "  --software            window with the software renderer\n"
           "  --gl                  window with the OpenGL renderer even where OpenGL runs on the CPU\n"
           "  --time-startup        print the time from process start to the first drawn frame\n"
           "  --seed N              random seed\n"
           "  --help                this text\n";
}

} // namespace pv

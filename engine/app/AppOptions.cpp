/*
 * Turns command-line text into an AppOptions value and produces the matching usage text. AddTo()
 * binds each option to a field of one options object, through small readers that check the text
 * strictly and return a message when they refuse it. Parse() registers those options on a fresh
 * CommandLine, runs it and hands back the filled object, while Usage() registers them only to
 * print them. The object given to AddTo() must outlive the parsing, because the readers hold
 * references to it.
 */
#include "engine/app/AppOptions.h"

#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <functional>

namespace pv
{

namespace
{

// The whole text must be one number: "12a" stops before the end and is refused, as are empty text,
// a leading plus sign or space, and a value too large for long long. `out` changes only on
// success.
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

// Splits at the first 'x', so "450x800" gives 450 and 800, while "450x800x2" leaves "800x2" for
// the height and is refused. Both outputs stay as they were on failure.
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
        // The fourth part takes all the remaining text, so a fifth value is refused: "1,2,3,4,5"
        // leaves "4,5", which is no number. Fewer than four values fail on the missing comma.
        const std::size_t comma = i < 3 ? text.find(',') : text.size();
        long long v = 0;
        if (comma == std::string_view::npos || !ParseInt(text.substr(0, comma), 0, 16384, v))
            return false;
        *fields[i] = static_cast<int>(v);
        text = i < 3 ? text.substr(comma + 1) : std::string_view{};
    }
    return true;
}

/// Largest frame count and frame rate.
constexpr long long kMaxCount = 100000000;

/// A whole-number option from `min` to `max`.
void AddNumber(CLI::App& app, const std::string& name, long long min, long long max,
               const std::string& description, std::function<void(long long)> take)
{
    // The reader runs during parsing, after this function has returned, so it keeps its own copies
    // of the name, the bounds and `take`.
    CommandLine::AddValue(
        app, name, "N", description,
        [name, min, max, take = std::move(take)](const std::string& v) -> std::optional<std::string>
        {
            long long n = 0;
            if (!ParseInt(v, min, max, n))
                return name + ": not a valid number: " + v;
            take(n);
            return std::nullopt;
        });
}

/// A path option; an empty path is refused.
void AddPath(CLI::App& app, const std::string& name, const std::string& valueName,
             const std::string& description, std::filesystem::path& path)
{
    CommandLine::AddValue(app, name, valueName, description,
                          [name, &path](const std::string& v) -> std::optional<std::string>
                          {
                              if (v.empty())
                                  return name + " needs a path";
                              path = v;
                              return std::nullopt;
                          });
}

} // namespace

// The sides are checked before the product, which therefore cannot overflow. 8192x2048 is exactly
// the 16777216 pixels allowed; 8192x2049 is refused though both sides fit.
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

void AppOptions::AddTo(CLI::App& app, AppOptions& o)
{
    // Defaults apply only to options added afterwards, so the heading has to be set first.
    app.option_defaults()->group(kHeading);
    app.add_flag("--headless", o.headless, "draw offscreen with the software renderer, no display needed");
    // The minimum of 1 keeps 0 free to mean that no count was given, which FrameLimit() relies on.
    // kMaxCount fits an int, so the casts here and for --fps lose nothing.
    AddNumber(app, "--frames", 1, kMaxCount, "stop after N frames (headless without it: 1 frame)",
              [&o](long long n) { o.frames = static_cast<int>(n); });
    AddPath(app, "--capture", "FILE", "write the last frame as PNG (relative paths: the current folder)",
            o.capture);
    AddPath(app, "--data-dir", "DIR", "data folder: settings, log, captures ($XDG_DATA_HOME/prismvolley)",
            o.dataDir);
    AddPath(app, "--assets-dir", "DIR", "folder of the shipped tables, texts and art", o.assetsDir);
    CommandLine::AddValue(app, "--size", "WxH",
                          "picture size in pixels (default 450x800); a window opens at that size\n"
                          "instead of its remembered one, and keeps its shape when resized",
                          [&o](const std::string& v) -> std::optional<std::string>
                          {
                              if (!ParseSize(v, o.width, o.height))
                                  return "--size: expected WIDTHxHEIGHT with " + TargetSizeRule() + ", got " +
                                         v.substr(0, 40);
                              // The size alone cannot tell this, since a given 450x800 equals the
                              // defaults.
                              o.sizeGiven = true;
                              return std::nullopt;
                          });
    CommandLine::AddValue(app, "--safe-area", "T,R,B,L",
                          "insets of the screen's safe area in pixels (a phone's notch and home bar)",
                          [&o](const std::string& v) -> std::optional<std::string>
                          {
                              if (!ParseInsets(v, o))
                                  return "--safe-area: expected TOP,RIGHT,BOTTOM,LEFT in pixels, got " + v;
                              return std::nullopt;
                          });
    AddNumber(app, "--fps", 0, kMaxCount,
              "target frame rate of the window (default 60; 0 = as fast as possible)",
              [&o](long long n) { o.targetFrameRate = static_cast<int>(n); });
    app.add_flag("--never-sleep", o.neverSleep, "keep the display awake");
    app.add_flag("--show-fps", o.showFps, "draw the frames-per-second read-out");
    app.add_flag("--software", o.software, "window with the software renderer");
    app.add_flag("--gl", o.gl, "window with the OpenGL renderer even where OpenGL runs on the CPU");
    app.add_flag("--time-startup", o.timeStartup,
                 "print the time from process start to the first drawn frame");
    // The upper bound is that of the signed parser, so the upper half of the field's unsigned
    // range cannot be given.
    AddNumber(app, "--seed", 0, INT64_MAX, "random seed",
              [&o](long long n) { o.seed = static_cast<std::uint64_t>(n); });
}

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string_view>& args, std::string& error)
{
    AppOptions o;
    CommandLine line("", {"[options]"});
    AddTo(line.App(), o);
    if (const std::optional<std::string> problem =
            line.Parse(std::vector<std::string>(args.begin(), args.end())))
    {
        error = *problem;
        return std::nullopt;
    }
    // AddTo() does not register the help flag; the command line holds it, so it is copied over
    // here.
    o.help = line.HelpAsked();
    return o;
}

std::optional<AppOptions> AppOptions::Parse(int argc, char** argv, std::string& error)
{
    std::vector<std::string_view> args;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i)
    {
        args.emplace_back(argv[i]);
    }
    return Parse(args, error);
}

std::string AppOptions::Usage(std::string_view program)
{
    // Only gives the registered options something to bind to; nothing is parsed into it.
    AppOptions o;
    CommandLine line(std::string(program), {"[options]"});
    AddTo(line.App(), o);
    return line.Help();
}

} // namespace pv

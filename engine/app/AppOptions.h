#pragma once
// Command-line options shared by the engine's executables, registered on a program's command line by AddTo
// (see CommandLine; `--help` lists them with their descriptions):
//   --headless            draw offscreen with the software renderer, no display needed
//   --frames N            stop after N frames (headless without it: 1 frame)
//   --capture FILE        write the last frame as PNG (relative paths: current folder)
//   --data-dir DIR        data folder (settings, log, captures)
//   --assets-dir DIR      folder of the shipped tables and texts
//   --size WxH            output size in pixels (450x800 by default; see IsTargetSizeAllowed); its shape is
//   the
//                         picture's shape in a window of any size (a window otherwise opens at its remembered
//                         size)
//   --safe-area T,R,B,L   insets of the screen's safe area in pixels (a phone's notch and home indicator)
//   --fps N               target frame rate of the window (60; 0 = as fast as possible)
//   --never-sleep         keep the display awake
//   --show-fps            draw the frames-per-second read-out
//   --software            window with the software renderer
//   --gl                  window with the OpenGL renderer even where OpenGL runs on the CPU
//   --time-startup        print the time from process start to the first drawn frame
//   --seed N              random seed
//   --help

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI
{
class App;
}

namespace pv
{

/// Parsed command-line options (see the file comment).
struct AppOptions
{
    bool headless = false;
    int frames = 0; ///< 0: until quit (windowed); headless runs default to 1
    std::filesystem::path capture;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    int width = 450;
    int height = 800;
    bool sizeGiven = false; ///< --size was given: a window opens at that size, not at the remembered one
    /// Safe-area insets top, right, bottom, left in pixels (all 0: the whole screen is safe).
    int safeTop = 0, safeRight = 0, safeBottom = 0, safeLeft = 0;
    int targetFrameRate = 60;
    bool neverSleep = false;
    bool showFps = false;
    bool software = false;
    bool gl = false;
    bool timeStartup = false;
    std::uint64_t seed = 1;
    bool help = false;

    /// Largest side of a drawing target, in pixels.
    static constexpr int kMaxTargetSide = 8192;
    /// Most pixels a drawing target may have (4096 x 4096: 64 MB of colour).
    static constexpr long long kMaxTargetPixels = 4096LL * 4096LL;
    /// True for a drawing target every way of giving a size accepts (--size, a replay's size line): each
    /// side 1 to kMaxTargetSide and at most kMaxTargetPixels in all.
    static bool IsTargetSizeAllowed(long long width, long long height);
    /// The rule IsTargetSizeAllowed applies, for a person.
    static std::string TargetSizeRule();

    /// Frames to run: `frames`, or 1 for a headless run without a count, or 0 (until quit).
    int FrameLimit() const { return frames > 0 ? frames : (headless ? 1 : 0); }

    /// Heading of these options in the usage text.
    static constexpr const char* kHeading = "Options";
    /// Registers the options above on a program's command line; each fills its field of `options` when it
    /// is read (the help flag is the command line's own).
    static void AddTo(CLI::App& app, AppOptions& options);
    /// Parses arguments (without the program name) of a program that takes these options alone. On a bad
    /// argument returns nothing and sets `error`.
    static std::optional<AppOptions> Parse(const std::vector<std::string_view>& args, std::string& error);
    /// Parses main()'s arguments.
    static std::optional<AppOptions> Parse(int argc, char** argv, std::string& error);
    /// The usage text of such a program: a usage line for `program`, then every option.
    static std::string Usage(std::string_view program);
};

} // namespace pv

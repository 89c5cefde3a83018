#pragma once
// A recorded game: what it started from (the game version, scene, parameters, seed and output size) and, for
// every frame, the real time it took and the input events it handled. Replaying the events with the same
// frame times plays the same game again, headless or in a window.
//
// The file is UTF-8 text, one item per line, fields separated by single spaces:
//   PVREPLAY <format>             first line; this code reads format 1 and refuses any other
//   game <version>                the game's version; a replay of another version is refused (its rules may
//                                 differ)
//   scene <name>
//   param <key>=<value>           one per scene parameter (the value runs to the end of the line)
//   seed <n>
//   size <width> <height>         output pixels
//   frame <seconds>               starts a frame: its real time, as a C hexadecimal float (exact)
//   finger <down|up|motion> <id> <x> <y> <dx> <dy>        touch, normalised 0..1 (hexadecimal floats)
//   cancel <id>                   a touch cancelled by the system
//   mouse <down|up> <button> <x> <y> <clicks>             output pixels from the top left
//   motion <x> <y> <buttons>
//   wheel <x> <y> <preciseX> <preciseY> <flipped>
//   key <down|up> <keycode> <scancode> <repeat>
//   text <bytes in hex>           text typed (TEXTINPUT)
//   window <event> <data1> <data2>
//   app <background|foreground|quit>
//   end                           last line
// Events belong to the frame above them, in the order they arrived. A line may end in CR LF.
//
// A replay is input from outside, so every value is checked before it reaches the game: frame times are
// finite and 0 to kMaxFrameSeconds, touch values finite and within kMaxTouchReach of the screen, pixel
// values within kMaxPixelReach, key scancodes known to SDL, window sizes those of an allowed target
// (pv::AppOptions::IsTargetSizeAllowed, the bound --size has too). A file holds at most kMaxFileBytes,
// kMaxFrames frames and kMaxEventsPerFrame events a frame, so the run it gives is bounded by its own frame
// count. Anything else is refused with the number of the line and the start of it.

#include <SDL2/SDL_events.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ReplayFrame
{
    struct Event
    {
        SDL_Event event{};
        bool cancel = false;
    };
    double realDelta = 0.0;
    std::vector<Event> events;
};

class ReplayFile
{
public:
    static constexpr int kFormat = 1;
    /// Largest file read.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
    /// Longest line (a scene parameter is the longest there is).
    static constexpr std::size_t kMaxLineBytes = 4096;
    /// Most frames: over four hours at 60 frames a second.
    static constexpr std::size_t kMaxFrames = 1000000;
    /// Most events in one frame (a real frame handles a few).
    static constexpr std::size_t kMaxEventsPerFrame = 1000;
    /// Longest real time of one frame, in seconds.
    static constexpr double kMaxFrameSeconds = 3600.0;
    /// Touch positions (0..1 across the screen) and moves may reach this far beyond the screen.
    static constexpr double kMaxTouchReach = 16.0;
    /// Mouse, wheel and window values in pixels lie within plus or minus this.
    static constexpr long long kMaxPixelReach = 1 << 20;
    /// Characters of a damaged line quoted in the message.
    static constexpr std::size_t kQuotedLineChars = 60;

    std::string gameVersion;
    std::string scene;
    std::map<std::string, std::string> params;
    std::uint64_t seed = 1;
    int width = 450;
    int height = 800;
    std::vector<ReplayFrame> frames;

    /// The version this build of the game writes and accepts.
    static std::string CurrentGameVersion();

    /// Writes the file; false (with the reason in error) when it cannot be written.
    bool Save(const std::filesystem::path& path, std::string& error) const;
    /// Reads a file; nothing, with a message for a person in error, when it cannot be read, is not a replay,
    /// is of another format or another game version, or is damaged.
    static std::optional<ReplayFile> Load(const std::filesystem::path& path, std::string& error);
    /// The same from text.
    static std::optional<ReplayFile> Parse(const std::string& text, std::string& error);
    /// The file's text.
    std::string Format() const;

    /// One event as a line ("" for an event a replay does not need).
    static std::string FormatEvent(const SDL_Event& event, bool cancel);
    /// An event line back; false when the line is not one or holds a value out of range.
    static bool ParseEvent(const std::string& line, ReplayFrame::Event& out);
    /// The start of a text as a message quotes it: at most kQuotedLineChars characters, control bytes as '?'.
    static std::string QuoteLine(std::string_view line);

private:
    /// One line after the first into this replay; false when it is refused (error says why, or is left
    /// empty for a damaged line).
    bool ParseLine(const std::string& line, bool& ended, std::string& error);
    bool ParseSize(std::istringstream& in, std::string& error);
    bool ParseFrame(std::istringstream& in, std::string& error);
    bool ParseFrameEvent(const std::string& line, std::string& error);
};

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
// Events belong to the frame above them, in the order they arrived.

#include <SDL2/SDL_events.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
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
    /// An event line back; false when the line is not one.
    static bool ParseEvent(const std::string& line, ReplayFrame::Event& out);
};

#pragma once
// Touches recorded poll by poll, and played back through the same path, so that a run watched in a window
// or a browser can be repeated headless: the same seed, the same fixed frame time and the same touches at
// the same polls give the same game. Recorded: finger down, move and up (as the normalised 0..1 position
// SDL reports) and the window's focus and minimising, which pause the application. The mouse, keys and
// text are not recorded.
//
// File format, one event a line: "<poll> down|move|up <finger> <x> <y>" or "<poll> focus|minimise 0|1",
// where <poll> counts the input polls before the one that handled the event (0 for the first frame's).
// Positions carry 9 significant digits, so a float reads back as the same float.

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv
{

class Input;

/// A recorder or a player of an input's touches (see the file comment). Listens to the input for its life.
class InputScript
{
public:
    /// Starts writing every recorded event of `input` to `file`; null (logged) when it cannot be opened.
    static std::unique_ptr<InputScript> Record(Input& input, const std::filesystem::path& file);
    /// Plays `file` into `input`; null (logged) when it cannot be read or a line is not an event.
    static std::unique_ptr<InputScript> Replay(Input& input, const std::filesystem::path& file);
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    /// The line of an event handled at `poll`; nothing for an event that is not recorded.
    static std::optional<std::string> FormatEvent(std::int64_t poll, const SDL_Event& event);
    /// The event of a line and its poll; nothing when the line is not one.
    static std::optional<std::pair<std::int64_t, SDL_Event>> ParseLine(std::string_view line);

    /// Events written (recording) or still to play (replaying).
    std::size_t Count() const { return m_recording ? m_written : m_events.size() - m_next; }

private:
    InputScript(Input& input, bool recording);
    void OnEvent(const SDL_Event& event);
    void OnPoll();
    void InjectDue();

    Input& m_input;
    bool m_recording;
    std::vector<int> m_listeners;
    std::int64_t m_poll = 0; // polls finished so far
    std::ofstream m_out;
    std::size_t m_written = 0;
    std::vector<std::pair<std::int64_t, SDL_Event>> m_events; // replay, in poll order
    std::size_t m_next = 0;
};

} // namespace pv

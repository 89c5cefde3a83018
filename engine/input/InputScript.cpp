/*
 * Records finger, focus and minimise events to a text file, one line per event tagged with a poll
 * number, and plays such a file back into Input. Both directions hang on Input's listeners:
 * recording formats each event as it is handled, and the end of each poll advances the counter
 * that tags lines or decides which replayed events are due. FormatEvent and ParseLine are the two
 * halves of the line format and must change together. The Input must outlive the script, whose
 * destructor unregisters from it.
 */
#include "engine/input/InputScript.h"

#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace pv
{

namespace
{

// Touches that SDL synthesises from the mouse carry this device; the mouse is not recorded.
bool IsFingerEvent(const SDL_Event& e)
{
    return (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) &&
           e.tfinger.touchId != SDL_MOUSE_TOUCHID;
}

// Any type other than down or up comes out as "move", so callers check IsFingerEvent first.
const char* FingerWord(Uint32 type)
{
    return type == SDL_FINGERDOWN ? "down" : type == SDL_FINGERUP ? "up" : "move";
}

// The returned views point into the caller's text, which must outlive them. Treating \r as a
// separator lets files with CRLF line ends parse.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    while (!line.empty())
    {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos)
        {
            break;
        }
        line.remove_prefix(start);
        // With no separator left, find_first_of gives npos, and min turns that into the end of the
        // line.
        const std::size_t end = std::min(line.find_first_of(" \t\r"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// Succeeds only if the number uses up the whole word: "12x" converts to 12 but leaves ptr at the
// x, so it is refused.
template <class Number>
bool ParseWhole(std::string_view text, Number& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& value)
{
    const auto [ptr, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

// The listeners capture this, so the object must stay at one address while registered. The poll
// listener is needed in both modes because it advances m_poll.
InputScript::InputScript(Input& input, bool recording) : m_input(input), m_recording(recording)
{
    if (recording)
    {
        m_listeners.push_back(input.AddEventListener([this](const SDL_Event& e) { OnEvent(e); }));
    }
    m_listeners.push_back(input.AddPollListener([this](Input&) { OnPoll(); }));
}

InputScript::~InputScript()
{
    for (const int id : m_listeners)
    {
        m_input.RemoveListener(id);
    }
}

std::unique_ptr<InputScript> InputScript::Record(Input& input, const std::filesystem::path& file)
{
    std::unique_ptr<InputScript> script(new InputScript(input, true));
    script->m_out.open(file, std::ios::binary | std::ios::trunc);
    if (!script->m_out)
    {
        // Returning here destroys the script, which removes the listeners its constructor added.
        Log::Error("input: cannot write " + file.string());
        return nullptr;
    }
    return script;
}

std::unique_ptr<InputScript> InputScript::Replay(Input& input, const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        Log::Error("input: cannot read " + file.string());
        return nullptr;
    }
    // The whole file is parsed before a script exists, so a bad line rejects the replay with
    // nothing registered or injected.
    std::vector<std::pair<std::int64_t, SDL_Event>> events;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (Words(line).empty())
        {
            continue;
        }
        auto event = ParseLine(line);
        if (!event)
        {
            Log::Error("input: " + file.string() + ":" + std::to_string(number) +
                       " is not an event: " + line);
            return nullptr;
        }
        events.push_back(*event);
    }
    // InjectDue walks the list front to back and stops at the first later poll, so it needs
    // ascending order. A stable sort keeps events of the same poll in file order, so a down stays
    // ahead of its up.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::unique_ptr<InputScript> script(new InputScript(input, false));
    script->m_events = std::move(events);
    script->InjectDue(); // the first poll's events
    return script;
}

std::optional<std::string> InputScript::FormatEvent(std::int64_t poll, const SDL_Event& e)
{
    char text[128];
    if (IsFingerEvent(e))
    {
        // Nine significant digits are enough for a 32-bit float to read back as the same value.
        std::snprintf(text, sizeof text, "%lld %s %lld %.9g %.9g", static_cast<long long>(poll),
                      FingerWord(e.type), static_cast<long long>(e.tfinger.fingerId),
                      static_cast<double>(e.tfinger.x), static_cast<double>(e.tfinger.y));
        return std::string(text);
    }
    if (e.type != SDL_WINDOWEVENT)
    {
        return std::nullopt;
    }
    const char* word = nullptr;
    int on = 0;
    switch (e.window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        word = "focus";
        on = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        word = "minimise";
        on = e.window.event == SDL_WINDOWEVENT_MINIMIZED ? 1 : 0;
        break;
    default:
        return std::nullopt;
    }
    std::snprintf(text, sizeof text, "%lld %s %d", static_cast<long long>(poll), word, on);
    return std::string(text);
}

std::optional<std::pair<std::int64_t, SDL_Event>> InputScript::ParseLine(std::string_view line)
{
    const std::vector<std::string_view> w = Words(line);
    std::int64_t poll = 0;
    if (w.size() < 3 || !ParseWhole(w[0], poll) || poll < 0)
    {
        return std::nullopt;
    }
    SDL_Event e{};
    if (w[1] == "down" || w[1] == "move" || w[1] == "up")
    {
        std::int64_t finger = 0;
        if (w.size() != 5 || !ParseWhole(w[2], finger) || !ParseFloat(w[3], e.tfinger.x) ||
            !ParseFloat(w[4], e.tfinger.y))
        {
            return std::nullopt;
        }
        e.type = w[1] == "down" ? SDL_FINGERDOWN : w[1] == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
        // Must differ from SDL_MOUSE_TOUCHID, or IsFingerEvent would reject the replayed event.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        return std::make_pair(poll, e);
    }
    int on = 0;
    if (w.size() != 3 || !ParseWhole(w[2], on) || (on != 0 && on != 1))
    {
        return std::nullopt;
    }
    e.type = SDL_WINDOWEVENT;
    if (w[1] == "focus")
    {
        e.window.event = on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    }
    else if (w[1] == "minimise")
    {
        e.window.event = on ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    }
    else
    {
        return std::nullopt;
    }
    return std::make_pair(poll, e);
}

// Runs before the poll listener of the same poll, so m_poll has not yet advanced and all events of
// one poll share a number.
void InputScript::OnEvent(const SDL_Event& event)
{
    if (const auto line = FormatEvent(m_poll, event))
    {
        m_out << *line << '\n';
        m_out.flush(); // complete up to the last event even if the run is cut short
        ++m_written;
    }
}

void InputScript::OnPoll()
{
    ++m_poll;
    if (!m_recording)
    {
        InjectDue();
    }
}

void InputScript::InjectDue()
{
    // Injected events are handled at the next poll, so the events of poll n go in once n polls are done.
    while (m_next < m_events.size() && m_events[m_next].first <= m_poll)
    {
        m_input.InjectEvent(m_events[m_next].second);
        ++m_next;
    }
}

} // namespace pv

/*
 * Turns a recorded run into text and reads it back. Save writes what Format builds, one line per
 * item, with FormatEvent making the event lines. Load reads a file of bounded size and passes it
 * to Parse, which checks the first line and feeds the rest to ParseLine; event lines go on to
 * ParseEvent and join the latest frame, so a frame line has to come before its events. A refused
 * line returns false, with a reason in error or with error left empty for plain damage.
 * FormatEvent and ParseEvent share one field order, so they have to change together.
 */
#include "client/runner/ReplayFile.h"

#include "engine/app/AppOptions.h"
#include "engine/core/RegularFile.h"

#include <algorithm>
#include <cmath>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef PV_VERSION_NAME
// A build that does not define the macro writes 0.0.0 and accepts only replays that say 0.0.0,
// since ParseLine compares the two as plain text.
#define PV_VERSION_NAME "0.0.0"
#endif

namespace
{
constexpr const char* kMagic = "PVREPLAY";

// %a writes the value exactly, so a frame time reads back unchanged; 0.5 typically becomes 0x1p-1.
// A float argument widens to double without loss.
std::string Hex(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%a", value);
    return buffer;
}

/// A finite number in [low, high].
bool ReadDouble(std::istringstream& in, double& value, double low, double high)
{
    // The word goes through strtod because that understands the hexadecimal form Hex writes, which
    // stream extraction does not read reliably.
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The end test refuses trailing characters, as in 0.5x. isfinite refuses nan, inf and numbers
    // too large for a double, which strtod returns as infinity.
    return end != nullptr && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

/// A float of a touch: finite and within reach of the screen.
bool ReadTouch(std::istringstream& in, float& value)
{
    double wide = 0.0;
    // Read as a double so that the range is checked before narrowing; a refused value leaves 0 in
    // the field.
    const bool ok = ReadDouble(in, wide, -ReplayFile::kMaxTouchReach, ReplayFile::kMaxTouchReach);
    value = ok ? static_cast<float>(wide) : 0.0f;
    return ok;
}

// Reads a whole word as a number of type T. from_chars reports a value that does not fit, so 300
// for an 8-bit mouse button is refused and not wrapped to 44. It takes no plus sign, and no minus
// sign for an unsigned type.
template <class T>
bool ReadInt(std::istringstream& in, T& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && ptr == word.data() + word.size();
}

/// An integer of the type, also within [low, high].
template <class T>
bool ReadIntIn(std::istringstream& in, T& value, long long low, long long high)
{
    // ReadInt has already refused what T cannot hold; widening then lets one comparison serve
    // signed and unsigned fields. T has to fit in long long, so the unsigned 64-bit seed uses
    // ReadInt alone.
    return ReadInt(in, value) && static_cast<long long>(value) >= low &&
           static_cast<long long>(value) <= high;
}

/// A pixel value (mouse, wheel, window).
template <class T>
bool ReadPixels(std::istringstream& in, T& value)
{
    return ReadIntIn(in, value, -ReplayFile::kMaxPixelReach, ReplayFile::kMaxPixelReach);
}

bool ReadPhase(std::istringstream& in, std::string& phase)
{
    return static_cast<bool>(in >> phase) && (phase == "down" || phase == "up");
}

std::string TextHex(const char* text)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside the
        // digits. 0xC3 becomes c3.
        const auto byte = static_cast<unsigned char>(*c);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// Undoes TextHex into a fixed buffer. The size test keeps one byte for the closing zero: with a
// capacity of 32, 62 digits (31 bytes) fit and 64 do not. No digits at all give an empty text.
// After a failure, out may be partly filled.
bool HexText(const std::string& hex, char* out, std::size_t capacity)
{
    if (hex.size() % 2 != 0 || hex.size() / 2 >= capacity)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // Both digits have to be used: 4g stops after the 4, so ptr falls short and the text is
        // refused.
        if (ec != std::errc{} || ptr != hex.data() + i + 2)
            return false;
        out[i / 2] = static_cast<char>(value);
    }
    out[hex.size() / 2] = '\0';
    return true;
}

std::string FingerLine(const SDL_TouchFingerEvent& f, const char* kind)
{
    return std::string("finger ") + kind + " " + std::to_string(f.fingerId) + " " + Hex(f.x) + " " +
           Hex(f.y) + " " + Hex(f.dx) + " " + Hex(f.dy);
}

/// Mouse events SDL makes from touches, and touches it makes from the mouse (a browser sends both kinds).
bool IsSynthesised(const SDL_Event& e)
{
    // SDL_Event is a union and the source id sits in a different member for each kind, so the type
    // decides which one may be read.
    switch (e.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEMOTION:
        return e.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEWHEEL:
        return e.wheel.which == SDL_TOUCH_MOUSEID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return e.tfinger.touchId == SDL_MOUSE_TOUCHID;
    default:
        return false;
    }
}
} // namespace

std::string ReplayFile::CurrentGameVersion()
{
    return PV_VERSION_NAME;
}

// ---- events ----------------------------------------------------------------------------------------------

std::string ReplayFile::FormatEvent(const SDL_Event& e, bool cancel)
{
    // Tested first because a cancel carries only its finger id: ParseEvent leaves its type at 0,
    // which the switch below would drop.
    if (cancel)
        return "cancel " + std::to_string(e.tfinger.fingerId);
    if (IsSynthesised(e))
        return ""; // the game skips them; replayed without their device they would count twice
    switch (e.type)
    {
    case SDL_FINGERDOWN:
        return FingerLine(e.tfinger, "down");
    case SDL_FINGERUP:
        return FingerLine(e.tfinger, "up");
    case SDL_FINGERMOTION:
        return FingerLine(e.tfinger, "motion");
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return std::string("mouse ") + (e.type == SDL_MOUSEBUTTONDOWN ? "down " : "up ") +
               std::to_string(e.button.button) + " " + std::to_string(e.button.x) + " " +
               std::to_string(e.button.y) + " " + std::to_string(e.button.clicks);
    case SDL_MOUSEMOTION:
        return "motion " + std::to_string(e.motion.x) + " " + std::to_string(e.motion.y) + " " +
               std::to_string(e.motion.state);
    case SDL_MOUSEWHEEL:
        return "wheel " + std::to_string(e.wheel.x) + " " + std::to_string(e.wheel.y) + " " +
               Hex(e.wheel.preciseX) + " " + Hex(e.wheel.preciseY) + " " +
               std::to_string(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1 : 0);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return std::string("key ") + (e.type == SDL_KEYDOWN ? "down " : "up ") +
               std::to_string(e.key.keysym.sym) + " " + std::to_string(e.key.keysym.scancode) + " " +
               std::to_string(e.key.repeat);
    case SDL_TEXTINPUT:
        return "text " + TextHex(e.text.text);
    case SDL_WINDOWEVENT:
        return "window " + std::to_string(e.window.event) + " " + std::to_string(e.window.data1) + " " +
               std::to_string(e.window.data2);
    // Both stages of a change share one word, so SDL's pair of events becomes two equal lines, and
    // ParseApp turns each into the DID form.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        return "app background";
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        return "app foreground";
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        return "app quit";
    default:
        return "";
    }
}

namespace
{
bool ParseFinger(std::istringstream& in, SDL_TouchFingerEvent& f)
{
    std::string phase;
    in >> phase;
    // An unknown phase gets a type here too, but the return below refuses it before any number is
    // read.
    f.type = phase == "down" ? SDL_FINGERDOWN : phase == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
    return (phase == "down" || phase == "up" || phase == "motion") && ReadInt(in, f.fingerId) &&
           ReadTouch(in, f.x) && ReadTouch(in, f.y) && ReadTouch(in, f.dx) && ReadTouch(in, f.dy);
}

bool ParseMouse(std::istringstream& in, SDL_MouseButtonEvent& b)
{
    std::string phase;
    const bool ok = ReadPhase(in, phase);
    b.type = phase == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // The line does not hold the state, because it follows from the phase.
    b.state = phase == "down" ? SDL_PRESSED : SDL_RELEASED;
    return ok && ReadInt(in, b.button) && ReadPixels(in, b.x) && ReadPixels(in, b.y) && ReadInt(in, b.clicks);
}

bool ParseMotion(std::istringstream& in, SDL_MouseMotionEvent& m)
{
    m.type = SDL_MOUSEMOTION;
    return ReadPixels(in, m.x) && ReadPixels(in, m.y) && ReadInt(in, m.state);
}

bool ParseWheel(std::istringstream& in, SDL_MouseWheelEvent& w)
{
    w.type = SDL_MOUSEWHEEL;
    double px = 0, py = 0;
    int flipped = 0;
    const double reach = static_cast<double>(ReplayFile::kMaxPixelReach);
    const bool ok = ReadPixels(in, w.x) && ReadPixels(in, w.y) && ReadDouble(in, px, -reach, reach) &&
                    ReadDouble(in, py, -reach, reach) && ReadIntIn(in, flipped, 0, 1);
    w.preciseX = static_cast<float>(px);
    w.preciseY = static_cast<float>(py);
    w.direction = flipped != 0 ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return ok;
}

bool ParseKey(std::istringstream& in, SDL_KeyboardEvent& k)
{
    std::string phase;
    const bool ok = ReadPhase(in, phase);
    k.type = phase == "down" ? SDL_KEYDOWN : SDL_KEYUP;
    k.state = phase == "down" ? SDL_PRESSED : SDL_RELEASED;
    // The scancode is checked before it becomes an SDL_Scancode: a value SDL does not know is none.
    int scancode = 0;
    // SDL_NUM_SCANCODES is a count, 512 in SDL2, so 511 is the last value that passes.
    if (!ok || !ReadInt(in, k.keysym.sym) || !ReadIntIn(in, scancode, 0, SDL_NUM_SCANCODES - 1) ||
        !ReadInt(in, k.repeat))
        return false;
    k.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    return true;
}

bool ParseWindow(std::istringstream& in, SDL_WindowEvent& w)
{
    w.type = SDL_WINDOWEVENT;
    if (!ReadIntIn(in, w.event, SDL_WINDOWEVENT_NONE, SDL_WINDOWEVENT_DISPLAY_CHANGED) ||
        !ReadPixels(in, w.data1) || !ReadPixels(in, w.data2))
        return false;
    // Only these two events are held to the allowed target sizes; the data of other window events
    // has the pixel range as its bound.
    const bool resize = w.event == SDL_WINDOWEVENT_RESIZED || w.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    return !resize || pv::AppOptions::IsTargetSizeAllowed(w.data1, w.data2);
}

bool ParseApp(std::istringstream& in, SDL_Event& e)
{
    std::string what;
    in >> what;
    e.type = what == "background"   ? SDL_APP_DIDENTERBACKGROUND
             : what == "foreground" ? SDL_APP_DIDENTERFOREGROUND
                                    : SDL_QUIT;
    return what == "background" || what == "foreground" || what == "quit";
}
} // namespace

bool ReplayFile::ParseEvent(const std::string& line, ReplayFrame::Event& out)
{
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    // Clearing the event sets the device ids to 0, which is neither of SDL's ids for synthesised
    // input, so FormatEvent does not drop a parsed touch or click.
    out = {};
    // Each event structure in the union begins with the type, so a parser that sets the type of
    // its own member has set e.type as well.
    SDL_Event& e = out.event;
    if (kind == "cancel")
    {
        out.cancel = true;
        return ReadInt(in, e.tfinger.fingerId);
    }
    if (kind == "finger")
        return ParseFinger(in, e.tfinger);
    if (kind == "mouse")
        return ParseMouse(in, e.button);
    if (kind == "motion")
        return ParseMotion(in, e.motion);
    if (kind == "wheel")
        return ParseWheel(in, e.wheel);
    if (kind == "key")
        return ParseKey(in, e.key);
    if (kind == "text")
    {
        e.type = SDL_TEXTINPUT;
        std::string hex;
        in >> hex;
        return HexText(hex, e.text.text, sizeof(e.text.text));
    }
    if (kind == "window")
        return ParseWindow(in, e.window);
    if (kind == "app")
        return ParseApp(in, e);
    // Unknown words end here, and so does a blank line, whose kind is empty; Parse then reports
    // the line as damaged.
    return false;
}

std::string ReplayFile::QuoteLine(std::string_view line)
{
    std::string quoted;
    // Compared as unsigned, so UTF-8 bytes above 0x7F are kept and do not count as control bytes.
    for (const char c : line.substr(0, kQuotedLineChars))
        quoted += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    // A line of 75 bytes shows its first 60, then "... (75 bytes)".
    if (line.size() > kQuotedLineChars)
        quoted += "... (" + std::to_string(line.size()) + " bytes)";
    return quoted;
}

// ---- the file --------------------------------------------------------------------------------------------

std::string ReplayFile::Format() const
{
    std::ostringstream out;
    out << kMagic << " " << kFormat << "\n";
    // The version comes before everything that depends on the game, so a replay of another version
    // is refused for that reason first.
    out << "game " << gameVersion << "\n";
    out << "scene " << scene << "\n";
    for (const auto& [key, value] : params)
        out << "param " << key << "=" << value << "\n";
    out << "seed " << seed << "\n";
    out << "size " << width << " " << height << "\n";
    for (const ReplayFrame& frame : frames)
    {
        out << "frame " << Hex(frame.realDelta) << "\n";
        for (const ReplayFrame::Event& event : frame.events)
        {
            // An event the replay does not need gives an empty string; written out, that blank
            // line would make Parse refuse the file.
            const std::string line = FormatEvent(event.event, event.cancel);
            if (!line.empty())
                out << line << "\n";
        }
    }
    out << "end\n";
    return out.str();
}

bool ReplayFile::Save(const std::filesystem::path& path, std::string& error) const
{
    // Binary mode keeps a line end as a single LF on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Format();
    // Closing flushes the buffer, so a write error such as a full disk may show only here; the
    // stream is tested afterwards for that reason.
    out.close();
    if (!out)
    {
        error = "cannot write the replay " + path.string();
        return false;
    }
    return true;
}

std::optional<ReplayFile> ReplayFile::Load(const std::filesystem::path& path, std::string& error)
{
    const pv::RegularFile::Result file = pv::RegularFile::Read(path, kMaxFileBytes);
    if (!file.bytes)
    {
        error = "cannot read the replay " + path.string() + ": " + file.problem;
        return std::nullopt;
    }
    std::optional<ReplayFile> replay = Parse(*file.bytes, error);
    if (!replay)
        error = path.string() + ": " + error;
    return replay;
}

namespace
{
/// Walks the text line by line; a line loses its LF and every CR before it.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        // A last line without LF makes find return npos, which min turns into the end of the text.
        // For "ab\ncd" the lines end at 2 and 5, and m_pos moves to 3 and then 6, past the end. A
        // final LF adds no empty line.
        const std::size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_number;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }
    int Number() const { return m_number; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_number = 0;
};
} // namespace

std::optional<ReplayFile> ReplayFile::Parse(const std::string& text, std::string& error)
{
    // An empty error marks plain damage further down, so text left from an earlier call has to go
    // first.
    error.clear();
    LineReader lines(text);
    std::string_view first;
    if (!lines.Next(first) || !first.starts_with(std::string(kMagic) + " "))
    {
        error = "not a Prism Volley replay";
        return std::nullopt;
    }
    const std::string_view format = first.substr(std::strlen(kMagic) + 1);
    // Compared as text, so only the exact digits pass; 01 is refused.
    if (format != std::to_string(kFormat))
    {
        error =
            "a replay of format " + QuoteLine(format) + "; this game reads format " + std::to_string(kFormat);
        return std::nullopt;
    }
    ReplayFile replay;
    bool ended = false;
    std::string_view view;
    // Reading stops at the end line, and whatever follows it is not looked at.
    while (!ended && lines.Next(view))
    {
        const std::string where = "line " + std::to_string(lines.Number());
        // The length is checked on the view, before the line is copied and parsed.
        if (view.size() > kMaxLineBytes)
        {
            error = where + " is longer than " + std::to_string(kMaxLineBytes) + " bytes: \"" +
                    QuoteLine(view) + "\"";
            return std::nullopt;
        }
        const std::string line(view);
        if (!replay.ParseLine(line, ended, error))
        {
            if (error.empty())
                error = where + " is damaged: \"" + QuoteLine(line) + "\"";
            else
                error = where + ": " + error;
            return std::nullopt;
        }
    }
    // A missing seed or size is accepted and keeps its default, 1 and 450 x 800; the version and
    // the scene are required.
    if (!ended || replay.gameVersion.empty() || replay.scene.empty())
    {
        error = "the replay is cut short";
        return std::nullopt;
    }
    return replay;
}

bool ReplayFile::ParseLine(const std::string& line, bool& ended, std::string& error)
{
    std::istringstream in(line);
    std::string key;
    in >> key;
    // Everything after the key and one separator, so values keep their inner spaces. A bare key
    // gives an empty rest.
    const std::string rest = line.size() > key.size() ? line.substr(key.size() + 1) : "";
    if (key == "game")
    {
        gameVersion = rest;
        if (rest != CurrentGameVersion())
        {
            error = "recorded by Prism Volley " + QuoteLine(rest) + "; this is " + CurrentGameVersion() +
                    ", whose game may differ, so it cannot replay it";
            return false;
        }
        return true;
    }
    if (key == "scene")
    {
        scene = rest;
        return true;
    }
    if (key == "param")
    {
        // Split at the first =, so a=b=c gives the key a and the value b=c. An empty key is
        // refused.
        const std::size_t eq = rest.find('=');
        if (eq == std::string::npos || eq == 0)
            return false;
        params[rest.substr(0, eq)] = rest.substr(eq + 1);
        return true;
    }
    if (key == "seed")
        return ReadInt(in, seed);
    if (key == "size")
        return ParseSize(in, error);
    if (key == "frame")
        return ParseFrame(in, error);
    if (key == "end")
    {
        ended = true;
        return true;
    }
    return ParseFrameEvent(line, error);
}

bool ReplayFile::ParseSize(std::istringstream& in, std::string& error)
{
    // Read wider than the int fields, so that a size such as 3000000000 gets the range message and
    // not the one for damage.
    long long w = 0;
    long long h = 0;
    if (!ReadInt(in, w) || !ReadInt(in, h))
        return false;
    if (!pv::AppOptions::IsTargetSizeAllowed(w, h))
    {
        error = "the size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range (" +
                pv::AppOptions::TargetSizeRule() + ")";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ReplayFile::ParseFrame(std::istringstream& in, std::string& error)
{
    // Checked before the frame is added, so the list never grows past the limit.
    if (frames.size() >= kMaxFrames)
    {
        error = "more than " + std::to_string(kMaxFrames) + " frames";
        return false;
    }
    ReplayFrame frame;
    if (!ReadDouble(in, frame.realDelta, 0.0, kMaxFrameSeconds))
        return false;
    frames.push_back(std::move(frame));
    return true;
}

bool ReplayFile::ParseFrameEvent(const std::string& line, std::string& error)
{
    ReplayFrame::Event event;
    // An event before the first frame line has no frame to join and counts as damage;
    // frames.back() below relies on this test.
    if (frames.empty() || !ParseEvent(line, event))
        return false;
    if (frames.back().events.size() >= kMaxEventsPerFrame)
    {
        error = "more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame";
        return false;
    }
    frames.back().events.push_back(event);
    return true;
}

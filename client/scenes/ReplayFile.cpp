/*
 * Turns a recorded game into lines of text and back. Format writes the header and then each frame
 * followed by its events, through FormatEvent; Parse reads the lines in one pass and leaves event
 * lines to ParseEvent. Save and Load only add the file access around these two. FormatEvent and
 * ParseEvent mirror each other field by field, so a change to one needs the same change in the
 * other. Reading is all or nothing: the first bad line ends it with a message and no replay.
 */
#include "client/scenes/ReplayFile.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef PV_VERSION_NAME
// Used when the build defines no version. Builds without one all count as the same version and
// accept each other's replays.
#define PV_VERSION_NAME "0.0.0"
#endif

namespace
{
constexpr const char* kMagic = "PVREPLAY";

// %a writes the exact binary value (0.5 can come out as 0x1p-1), so frame times and positions
// return bit for bit. Rounded decimals would let a replay drift from the recorded game. A float
// widens to double without loss and narrows back to the same float.
std::string Hex(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%a", value);
    return buffer;
}

// Takes a whole word and lets strtod read it, because stream extraction does not reliably accept
// hexadecimal floats. The end check refuses a word with anything left over, such as "0x1p-1z".
bool ReadDouble(std::istringstream& in, double& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// Reads one word as a decimal integer of exactly the target's type. Leftover characters fail, and
// so does a value out of range, such as 300 for a Uint8. from_chars also treats a Uint8 as a
// number, where >> would take a single character.
template <class T>
bool ReadInt(std::istringstream& in, T& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && ptr == word.data() + word.size();
}

// Writes two digits per byte, so spaces or line breaks in typed text cannot upset the line format:
// "A b" becomes "412062".
std::string TextHex(const char* text)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // A plain char may be signed, and a UTF-8 byte such as 0xC3 would then give a negative
        // index; as unsigned it gives digits 12 and 3, "c3".
        const auto byte = static_cast<unsigned char>(*c);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The reverse of TextHex. On false, out may already hold some bytes and no terminator, so the
// caller must drop it.
bool HexText(const std::string& hex, char* out, std::size_t capacity)
{
    // The >= keeps one byte for the terminator: a buffer of 32 takes at most 31 bytes, or 62
    // digits.
    if (hex.size() % 2 != 0 || hex.size() / 2 >= capacity)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // Both characters must be digits; "4g" stops after the first and is refused.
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
    // Each event family keeps its device id in another member of the union, so the type decides
    // which one may be read.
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
    // The flag outranks the event's type: a cancelled touch is written with its finger id alone.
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
    // The "will" and "did" events share one word, so a log holding both gets two equal lines.
    // ParseEvent turns each into the "did" event.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        return "app background";
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        return "app foreground";
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        return "app quit";
    // Format writes no line for an empty string, so other event types drop out of the replay here.
    default:
        return "";
    }
}

// Clears out, then fills it by the line's first word. After a false, out may be half filled and
// must not be used.
bool ReplayFile::ParseEvent(const std::string& line, ReplayFrame::Event& out)
{
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    out = {};
    SDL_Event& e = out.event;
    if (kind == "cancel")
    {
        // The event's type stays 0 for a cancel, so whoever plays it back has to look at the flag
        // before the type.
        out.cancel = true;
        return ReadInt(in, e.tfinger.fingerId);
    }
    if (kind == "finger")
    {
        std::string phase;
        in >> phase;
        // An unknown phase lands on motion here, but the check of the phase in ok refuses the
        // line.
        e.type = phase == "down" ? SDL_FINGERDOWN : phase == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
        double x = 0, y = 0, dx = 0, dy = 0;
        const bool ok = (phase == "down" || phase == "up" || phase == "motion") &&
                        ReadInt(in, e.tfinger.fingerId) && ReadDouble(in, x) && ReadDouble(in, y) &&
                        ReadDouble(in, dx) && ReadDouble(in, dy);
        e.tfinger.x = static_cast<float>(x);
        e.tfinger.y = static_cast<float>(y);
        e.tfinger.dx = static_cast<float>(dx);
        e.tfinger.dy = static_cast<float>(dy);
        return ok;
    }
    if (kind == "mouse")
    {
        std::string phase;
        in >> phase;
        e.type = phase == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // The state has no field of its own in the line; it follows from the phase.
        e.button.state = phase == "down" ? SDL_PRESSED : SDL_RELEASED;
        return (phase == "down" || phase == "up") && ReadInt(in, e.button.button) &&
               ReadInt(in, e.button.x) && ReadInt(in, e.button.y) && ReadInt(in, e.button.clicks);
    }
    if (kind == "motion")
    {
        e.type = SDL_MOUSEMOTION;
        return ReadInt(in, e.motion.x) && ReadInt(in, e.motion.y) && ReadInt(in, e.motion.state);
    }
    if (kind == "wheel")
    {
        e.type = SDL_MOUSEWHEEL;
        double px = 0, py = 0;
        int flipped = 0;
        const bool ok = ReadInt(in, e.wheel.x) && ReadInt(in, e.wheel.y) && ReadDouble(in, px) &&
                        ReadDouble(in, py) && ReadInt(in, flipped);
        e.wheel.preciseX = static_cast<float>(px);
        e.wheel.preciseY = static_cast<float>(py);
        e.wheel.direction = flipped != 0 ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return ok;
    }
    if (kind == "key")
    {
        std::string phase;
        in >> phase;
        e.type = phase == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = phase == "down" ? SDL_PRESSED : SDL_RELEASED;
        // The scancode is an enum, which from_chars cannot fill, so it goes through an int.
        int scancode = 0;
        const bool ok = (phase == "down" || phase == "up") && ReadInt(in, e.key.keysym.sym) &&
                        ReadInt(in, scancode) && ReadInt(in, e.key.repeat);
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        return ok;
    }
    if (kind == "text")
    {
        e.type = SDL_TEXTINPUT;
        std::string hex;
        in >> hex;
        // A line with no digits after "text" is valid and gives an empty string.
        return HexText(hex, e.text.text, sizeof(e.text.text));
    }
    if (kind == "window")
    {
        e.type = SDL_WINDOWEVENT;
        return ReadInt(in, e.window.event) && ReadInt(in, e.window.data1) && ReadInt(in, e.window.data2);
    }
    if (kind == "app")
    {
        std::string what;
        in >> what;
        e.type = what == "background"   ? SDL_APP_DIDENTERBACKGROUND
                 : what == "foreground" ? SDL_APP_DIDENTERFOREGROUND
                                        : SDL_QUIT;
        return what == "background" || what == "foreground" || what == "quit";
    }
    // Parse reports an unknown word as a damaged line, so a new kind of event must be readable
    // here before FormatEvent writes it.
    return false;
}

// ---- the file --------------------------------------------------------------------------------------------

std::string ReplayFile::Format() const
{
    // Nothing is escaped: a line break in a name or value would split its line, and a parameter
    // key must not contain "=". The map keeps parameters sorted, so equal replays give equal text.
    std::ostringstream out;
    out << kMagic << " " << kFormat << "\n";
    out << "game " << gameVersion << "\n";
    out << "scene " << scene << "\n";
    for (const auto& [key, value] : params)
        out << "param " << key << "=" << value << "\n";
    out << "seed " << seed << "\n";
    out << "size " << width << " " << height << "\n";
    for (const ReplayFrame& frame : frames)
    {
        // Written for frames without events too, because their time is part of the game.
        out << "frame " << Hex(frame.realDelta) << "\n";
        for (const ReplayFrame::Event& event : frame.events)
        {
            const std::string line = FormatEvent(event.event, event.cancel);
            if (!line.empty())
                out << line << "\n";
        }
    }
    // Lets Parse tell a whole file from one cut off between two lines.
    out << "end\n";
    return out.str();
}

bool ReplayFile::Save(const std::filesystem::path& path, std::string& error) const
{
    // Binary mode keeps "\n" as it is on every platform. A translated "\r\n" would leave a "\r" at
    // the end of each line read back, and the format check would then see "1\r".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Format();
    // Closing flushes the buffer, so an error in the last write shows in the check below, as a
    // failed open does.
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read the replay " + path.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::optional<ReplayFile> replay = Parse(text.str(), error);
    if (!replay)
        error = path.string() + ": " + error;
    return replay;
}

std::optional<ReplayFile> ReplayFile::Parse(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // rfind with position 0 tests only the start of the line, so this asks whether it begins with
    // the magic word and a space.
    if (!std::getline(lines, line) || line.rfind(std::string(kMagic) + " ", 0) != 0)
    {
        error = "not a Prism Volley replay";
        return std::nullopt;
    }
    const std::string format = line.substr(std::strlen(kMagic) + 1);
    // Compared as text, so even "01" is refused.
    if (format != std::to_string(kFormat))
    {
        error = "a replay of format " + format + "; this game reads format " + std::to_string(kFormat);
        return std::nullopt;
    }
    ReplayFile replay;
    bool ended = false;
    // The first line is already read; counting from 1 makes the number in the error match a text
    // editor's.
    int number = 1;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream in(line);
        std::string key;
        in >> key;
        // Skips the key and one separator and keeps the rest untouched, so values may contain
        // spaces.
        const std::string rest = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        bool ok = true;
        if (key == "game")
        {
            replay.gameVersion = rest;
            if (rest != CurrentGameVersion())
            {
                error = "recorded by Prism Volley " + rest + "; this is " + CurrentGameVersion() +
                        ", whose game may differ, so it cannot replay it";
                return std::nullopt;
            }
        }
        else if (key == "scene")
            replay.scene = rest;
        else if (key == "param")
        {
            // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". An empty key is
            // damage, an empty value is not, and a repeated key keeps its last value.
            const std::size_t eq = rest.find('=');
            ok = eq != std::string::npos && eq > 0;
            if (ok)
                replay.params[rest.substr(0, eq)] = rest.substr(eq + 1);
        }
        else if (key == "seed")
            ok = ReadInt(in, replay.seed);
        else if (key == "size")
            ok = ReadInt(in, replay.width) && ReadInt(in, replay.height) && replay.width > 0 &&
                 replay.height > 0;
        else if (key == "frame")
        {
            ReplayFrame frame;
            // The comparison also refuses a NaN, since it is false for one.
            ok = ReadDouble(in, frame.realDelta) && frame.realDelta >= 0.0;
            replay.frames.push_back(std::move(frame));
        }
        else if (key == "end")
        {
            ended = true;
            break;
        }
        else
        {
            ReplayFrame::Event event;
            // An event needs a frame to belong to, so one above the first frame counts as damage.
            // ParseEvent gets the whole line because it reads the first word itself.
            ok = !replay.frames.empty() && ParseEvent(line, event);
            if (ok)
                replay.frames.back().events.push_back(event);
        }
        if (!ok)
        {
            error = "line " + std::to_string(number) + " is damaged: \"" + line + "\"";
            return std::nullopt;
        }
    }
    // Version, scene and the end line are required. A missing seed or size is no error and leaves
    // the defaults, 1 and 450 by 800.
    if (!ended || replay.gameVersion.empty() || replay.scene.empty())
    {
        error = "the replay is cut short";
        return std::nullopt;
    }
    return replay;
}

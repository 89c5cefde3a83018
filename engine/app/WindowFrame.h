#pragma once
// The desktop window around the game's picture.
//
// Shape: the picture keeps the shape the game was opened with. In a window (or a full screen) of another
// shape it is the largest rectangle of that shape that fits, centred, with black bars around it; nothing is
// stretched. The render device draws into that rectangle and the input maps the pointer onto it, so the
// game sees a screen of the picture's size wherever the window is.
//
// Full screen: F11 or Alt+Enter switches the window to the desktop's full screen and back.
//
// Geometry: the window's place and size, and whether it is maximised or full screen, are kept in the
// settings store (keys "window.x", "window.y", "window.width", "window.height", "window.maximized",
// "window.fullscreen") and restored at the next start. The place and size are those of the plain window
// (not maximised, not full screen); they are written once the window has been still for half a second, and
// when the frame goes. A stored place on no display now (a monitor unplugged) is replaced by the centre of
// the first display, and a size larger than that display shrinks to fit it.

#include <SDL_rect.h>

#include <cstdint>
#include <optional>
#include <span>

union SDL_Event;

namespace pv
{

class Input;
class RenderDevice;
class SettingsStore;

/// A window's place and state as the settings keep them; sizes in window points.
struct WindowGeometry
{
    int x = 0;
    int y = 0;
    int width = 450;
    int height = 800;
    bool maximized = false;
    bool fullScreen = false;
};

/// Letterboxing, full screen and remembered geometry of the game's window (see the file comment).
class WindowFrame
{
public:
    static constexpr const char* kKeyX = "window.x";
    static constexpr const char* kKeyY = "window.y";
    static constexpr const char* kKeyWidth = "window.width";
    static constexpr const char* kKeyHeight = "window.height";
    static constexpr const char* kKeyMaximized = "window.maximized";
    static constexpr const char* kKeyFullScreen = "window.fullscreen";
    /// Smallest stored size taken as a window's, in points; smaller ones are ignored.
    static constexpr int kMinSize = 100;
    /// Milliseconds a window must stay still before its geometry is written.
    static constexpr std::uint64_t kSettleMs = 500;

    /// The picture's rectangle in an output of the given size: the largest rectangle of the aspect's shape
    /// that fits, centred (whole pixels, at least 1 x 1).
    static SDL_Rect Letterbox(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight);
    /// The geometry kept in the settings; nothing when none is kept or its size is out of range.
    static std::optional<WindowGeometry> Load(const SettingsStore& settings);
    /// Keeps a geometry in the settings.
    static void Store(SettingsStore& settings, const WindowGeometry& geometry);
    /// A stored geometry made to fit the displays (bounds in points): a window whose top edge lies on no
    /// display is centred on the first, and one larger than that display shrinks to it. Unchanged when there
    /// is no display.
    static WindowGeometry FitToDisplays(WindowGeometry geometry, std::span<const SDL_Rect> displays);

    /// Frames the device's window with a picture of aspectWidth : aspectHeight. Listens to the input's
    /// events (keys, window moves and resizes) until destroyed.
    WindowFrame(RenderDevice& device, Input& input, SettingsStore& settings, int aspectWidth,
                int aspectHeight);
    /// Writes a geometry not yet written and stops listening.
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    /// Puts the window where a stored geometry says (fitted to the displays); its size too unless keepSize.
    void Restore(const WindowGeometry& geometry, bool keepSize);
    /// Lays the picture out in the window's output now and writes a geometry that has settled. Called once
    /// a frame, before the frame is stepped.
    void Update();
    /// Switches full screen on or off.
    void ToggleFullScreen();
    /// True while the window is full screen.
    bool IsFullScreen() const;
    /// The picture's rectangle in output pixels, as last laid out.
    const SDL_Rect& GetPicture() const { return m_picture; }

private:
    void Layout();
    void OnEvent(const SDL_Event& event);
    void NoteGeometry();
    void WritePending();

    RenderDevice& m_device;
    Input& m_input;
    SettingsStore& m_settings;
    int m_aspectWidth;
    int m_aspectHeight;
    int m_listener = 0;
    SDL_Rect m_picture{};
    WindowGeometry m_geometry;       // the plain window's place and size, and the current state
    bool m_pending = false;          // m_geometry differs from what the settings hold
    std::uint64_t m_changedAtMs = 0; // when it last changed
};

} // namespace pv

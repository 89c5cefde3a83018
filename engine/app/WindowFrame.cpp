/*
 * Keeps the game's picture centred in an SDL window and carries the window's place and state from
 * one run to the next. Layout computes one rectangle and hands it to both the render device and
 * the input, so drawing and pointer mapping agree. SDL events arrive in OnEvent, which toggles
 * full screen or calls NoteGeometry; that refreshes m_geometry and stamps the time of a change,
 * and Update later writes it through WritePending. Load, FitToDisplays and Store are static and
 * need no window, while Restore applies a stored geometry to the live one.
 */
#include "engine/app/WindowFrame.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pv
{

// ---- geometry ---------------------------------------------------------------------------------------------

SDL_Rect WindowFrame::Letterbox(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight)
{
    // Sizes and aspect are raised to at least 1, so a zero-sized output cannot lead to a division
    // by zero below.
    const int ow = std::max(1, outputWidth);
    const int oh = std::max(1, outputHeight);
    // 64-bit aspect terms make the products below 64-bit too, so they do not overflow int before
    // the division.
    const long long aw = std::max(1, aspectWidth);
    const long long ah = std::max(1, aspectHeight);
    int w = ow;
    // Full width is tried first, and full height only if that is too tall. A 9:16 picture in
    // 1920x1080 would need a height of 3413, so the height becomes 1080 and the width 1080 * 9 /
    // 16 = 607, placed at x = (1920 - 607) / 2 = 656.
    int h = static_cast<int>(ow * ah / aw);
    if (h > oh)
    {
        h = oh;
        w = static_cast<int>(oh * aw / ah);
    }
    // An extreme aspect can round a side down to 0: 1:1000 in 100x100 gives a width of 0, which
    // becomes 1 here.
    w = std::clamp(w, 1, ow);
    h = std::clamp(h, 1, oh);
    return {(ow - w) / 2, (oh - h) / 2, w, h};
}

std::optional<WindowGeometry> WindowFrame::Load(const SettingsStore& settings)
{
    // The two size keys alone decide whether a geometry counts as stored; the place and the flags
    // are read without such a test.
    if (!settings.HasKey(kKeyWidth) || !settings.HasKey(kKeyHeight))
    {
        return std::nullopt;
    }
    WindowGeometry g;
    g.x = settings.GetInt(kKeyX);
    g.y = settings.GetInt(kKeyY);
    g.width = settings.GetInt(kKeyWidth);
    g.height = settings.GetInt(kKeyHeight);
    g.maximized = settings.GetInt(kKeyMaximized) != 0;
    g.fullScreen = settings.GetInt(kKeyFullScreen) != 0;
    constexpr int kMaxSize = 16384;
    // Both limits are inclusive, and zero or negative sizes fall to the lower one. A bad size
    // rejects the whole geometry, place and flags included.
    if (g.width < kMinSize || g.height < kMinSize || g.width > kMaxSize || g.height > kMaxSize)
    {
        Log::Warning("window: the stored size " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                     " is not a window's; the default is used");
        return std::nullopt;
    }
    return g;
}

void WindowFrame::Store(SettingsStore& settings, const WindowGeometry& geometry)
{
    // The six keys are written together, so place, size and state in the settings belong to the
    // same moment. The flags go in as 1 or 0, which Load turns back with a test against 0.
    settings.SetInt(kKeyX, geometry.x);
    settings.SetInt(kKeyY, geometry.y);
    settings.SetInt(kKeyWidth, geometry.width);
    settings.SetInt(kKeyHeight, geometry.height);
    settings.SetInt(kKeyMaximized, geometry.maximized ? 1 : 0);
    settings.SetInt(kKeyFullScreen, geometry.fullScreen ? 1 : 0);
}

WindowGeometry WindowFrame::FitToDisplays(WindowGeometry geometry, std::span<const SDL_Rect> displays)
{
    if (displays.empty())
    {
        return geometry;
    }
    // The top edge is where a window is dragged from: it must lie on a display.
    const SDL_Rect top{geometry.x, geometry.y, geometry.width, 1};
    // One shared pixel of the top row is enough, so a window hanging partly off a side stays where
    // it is. With a single display starting at y = 0, a window at y = -1 has its top row outside
    // and is centred again.
    const bool onADisplay =
        std::any_of(displays.begin(), displays.end(),
                    [&top](const SDL_Rect& d) { return SDL_HasIntersection(&top, &d) == SDL_TRUE; });
    const SDL_Rect& first = displays.front();
    // The size is limited by the first display even when the window lies on another one.
    geometry.width = std::min(geometry.width, first.w);
    geometry.height = std::min(geometry.height, first.h);
    if (!onADisplay)
    {
        // Uses the size already shrunk, so the offset cannot be negative. A 450x800 window on a
        // 1920x1080 display at the origin lands at 735, 140.
        geometry.x = first.x + (first.w - geometry.width) / 2;
        geometry.y = first.y + (first.h - geometry.height) / 2;
    }
    return geometry;
}

// ---- the frame
// ----------------------------------------------------------------------------------------------

WindowFrame::WindowFrame(RenderDevice& device, Input& input, SettingsStore& settings, int aspectWidth,
                         int aspectHeight)
    : m_device(device), m_input(input), m_settings(settings), m_aspectWidth(std::max(1, aspectWidth)),
      m_aspectHeight(std::max(1, aspectHeight))
{
    // Without a window the defaults of WindowGeometry stay in place.
    if (SDL_Window* window = m_device.Window())
    {
        SDL_GetWindowPosition(window, &m_geometry.x, &m_geometry.y);
        SDL_GetWindowSize(window, &m_geometry.width, &m_geometry.height);
    }
    m_pending = true; // until a stored geometry is restored, the first one is written
    m_changedAtMs = SDL_GetTicks64();
    // This listener and the source below both capture this, so the destructor has to take them
    // back before the object goes. Device, input and settings are held by reference and must
    // outlive the frame.
    m_listener = m_input.AddEventListener([this](const SDL_Event& event) { OnEvent(event); });
    m_input.SetScreenAreaSource(
        [this]
        {
            // Laying out on request makes the answer follow the output's size at this moment, not
            // at the last Update.
            Layout();
            return ScreenArea{m_picture.x,
                              m_picture.y,
                              m_picture.w,
                              m_picture.h,
                              m_device.OutputWidth(),
                              m_device.OutputHeight()};
        });
    Layout();
}

WindowFrame::~WindowFrame()
{
    // Without this, a change made less than kSettleMs before closing would be lost.
    WritePending();
    m_input.SetScreenAreaSource({});
    m_input.RemoveListener(m_listener);
}

void WindowFrame::Restore(const WindowGeometry& stored, bool keepSize)
{
    SDL_Window* window = m_device.Window();
    if (window == nullptr)
    {
        return;
    }
    std::vector<SDL_Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    {
        SDL_Rect bounds{};
        // A display whose bounds cannot be read is left out. If none remain, FitToDisplays returns
        // the geometry unchanged.
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
        {
            displays.push_back(bounds);
        }
    }
    WindowGeometry g = stored;
    if (keepSize)
    {
        // The actual size replaces the stored one before fitting, so centring works with the size
        // the window really keeps.
        SDL_GetWindowSize(window, &g.width, &g.height);
    }
    const WindowGeometry fitted = FitToDisplays(g, displays);
    g.x = fitted.x;
    g.y = fitted.y;
    if (!keepSize)
    {
        g.width = fitted.width;
        g.height = fitted.height;
        SDL_SetWindowSize(window, g.width, g.height);
    }
    SDL_SetWindowPosition(window, g.x, g.y);
    // The plain place is recorded before maximising or going full screen, because NoteGeometry
    // does not read it in those states. The flags start as false and are set from the window's
    // real state.
    m_geometry = g;
    m_geometry.maximized = false;
    m_geometry.fullScreen = false;
    if (g.maximized)
    {
        SDL_MaximizeWindow(window);
    }
    // ToggleFullScreen flips the current state, so calling it on a window already full screen
    // would switch it back.
    if (g.fullScreen && !IsFullScreen())
    {
        ToggleFullScreen();
    }
    NoteGeometry();
    m_pending = false; // what was just restored is what the settings hold
    Layout();
}

void WindowFrame::Update()
{
    Layout();
    // A further change restarts the wait, so a drag does not write at every step. After changes at
    // 1000 and 1300 ms, the write comes with the first Update at 1800 ms or later.
    if (m_pending && SDL_GetTicks64() - m_changedAtMs >= kSettleMs)
    {
        WritePending();
    }
}

void WindowFrame::Layout()
{
    m_picture = Letterbox(m_device.OutputWidth(), m_device.OutputHeight(), m_aspectWidth, m_aspectHeight);
    m_device.SetPictureArea(m_picture);
    m_input.SetScreenArea({m_picture.x, m_picture.y, m_picture.w, m_picture.h, m_device.OutputWidth(),
                           m_device.OutputHeight()});
}

// ---- full screen and geometry -----------------------------------------------------------------------------

bool WindowFrame::IsFullScreen() const
{
    SDL_Window* window = m_device.Window();
    // SDL's desktop full-screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test also
    // covers the mode ToggleFullScreen uses.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowFrame::ToggleFullScreen()
{
    SDL_Window* window = m_device.Window();
    if (window == nullptr)
    {
        return;
    }
    const bool on = !IsFullScreen();
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    {
        Log::Warning(std::string("window: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    Log::Info(on ? "window: full screen" : "window: windowed");
    // m_geometry still holds the plain window's place, since NoteGeometry leaves it alone during
    // full screen. A window noted as maximised is not resized here.
    if (!on && !m_geometry.maximized)
    {
        // Back where it was: not every video driver puts the window back by itself.
        SDL_SetWindowSize(window, m_geometry.width, m_geometry.height);
        SDL_SetWindowPosition(window, m_geometry.x, m_geometry.y);
    }
    NoteGeometry();
    Layout();
}

void WindowFrame::OnEvent(const SDL_Event& event)
{
    // Ignoring key repeats makes a held F11 toggle once instead of flickering between the modes.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
    {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool altEnter =
            (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F11 || altEnter)
        {
            ToggleFullScreen();
        }
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
    {
        return;
    }
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        NoteGeometry();
        break;
    default:
        break;
    }
}

void WindowFrame::NoteGeometry()
{
    SDL_Window* window = m_device.Window();
    if (window == nullptr)
    {
        return;
    }
    // Starting from the old values keeps the plain place and size while the window is maximised,
    // minimised or full screen. Maximising a 450x800 window changes only the flag, so its old size
    // is still known afterwards.
    WindowGeometry now = m_geometry;
    const Uint32 flags = SDL_GetWindowFlags(window);
    now.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    now.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if (!now.fullScreen && !now.maximized && (flags & SDL_WINDOW_MINIMIZED) == 0)
    {
        SDL_GetWindowPosition(window, &now.x, &now.y);
        SDL_GetWindowSize(window, &now.width, &now.height);
    }
    // This is a reference to m_geometry, so the comparison has to come before the assignment
    // below.
    const WindowGeometry& was = m_geometry;
    const bool changed = now.x != was.x || now.y != was.y || now.width != was.width ||
                         now.height != was.height || now.maximized != was.maximized ||
                         now.fullScreen != was.fullScreen;
    m_geometry = now;
    // Events that bring no new values leave the timer alone and so do not delay a write already
    // waiting.
    if (changed)
    {
        m_pending = true;
        m_changedAtMs = SDL_GetTicks64();
    }
}

void WindowFrame::WritePending()
{
    if (!m_pending)
    {
        return;
    }
    Store(m_settings, m_geometry);
    m_pending = false;
}

} // namespace pv

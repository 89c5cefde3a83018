#pragma once
// The drawing target: an SDL window with its renderer, or (headless) SDL's software renderer on an offscreen
// surface. Both draw with the same SDL renderer calls, so a headless frame is pixel for pixel what a window
// with the software renderer shows.
//
// A window takes the accelerated renderer when the GPU behind it is real; where OpenGL would only be a
// software rasteriser, SDL's software renderer draws into the window's own framebuffer (WindowRenderer).

#include "engine/render/SdlHandles.h"

#include <memory>
#include <string>
#include <string_view>

namespace pv
{

/// How to open the drawing target.
struct RenderDeviceDef
{
    int width = 450;                    ///< window or surface width in pixels
    int height = 800;                   ///< window or surface height in pixels
    bool headless = false;              ///< offscreen surface, no display needed
    bool resizable = true;              ///< window only
    bool preferSoftware = false;        ///< window only: skip the accelerated renderer
    bool forceAccelerated = false;      ///< window only: keep OpenGL even on a software rasteriser
    std::string title = "Prism Volley"; ///< window title
};

/// Window or offscreen surface plus its SDL renderer. Main thread only.
class RenderDevice
{
public:
    /// Opens the target; null (with a log line) when SDL cannot.
    static std::unique_ptr<RenderDevice> Create(const RenderDeviceDef& def);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// The SDL renderer every drawing call goes to.
    SDL_Renderer* Renderer() const { return m_renderer.get(); }
    /// The window; null when headless.
    SDL_Window* Window() const { return m_window.get(); }
    /// True for an offscreen surface.
    bool IsHeadless() const { return !m_window; }
    /// True when the renderer is SDL's software renderer.
    bool IsSoftware() const { return m_software; }
    /// The surface SDL's software renderer draws the output into (the offscreen surface, or the window's);
    /// null for other renderers and while a render target is set. Flush the renderer (SDL_RenderFlush) before
    /// writing into it, so what SDL still holds is drawn first.
    SDL_Surface* SoftwareOutput() const;

    /// Width of the picture in pixels: the output's (following window resizes), or the picture area's.
    int Width() const;
    /// Height of the picture in pixels: the output's (following window resizes), or the picture area's.
    int Height() const;
    /// Output pixels per window point (2 on a high-density display, 1 headless).
    float PixelDensity() const;

    /// Where the picture lies in a larger output (a letterboxed window), in output pixels: drawing, reading
    /// pixels, SoftwareOutput() and Width()/Height() keep to it, and Present() paints the output around it
    /// black. Set it again each frame (SDL resets the renderer's viewport when the window's size changes).
    /// A rectangle covering the whole output, or an empty one, is no area.
    void SetPictureArea(const SDL_Rect& area);
    /// The whole output's width in pixels, whatever the picture area.
    int OutputWidth() const;
    /// The whole output's height in pixels, whatever the picture area.
    int OutputHeight() const;

    /// Clears the whole output to a colour (0..255 channels).
    void Clear(SDL_Color color) const;
    /// Shows the finished frame (window); headless frames stay in the surface.
    void Present() const;
    /// True once since the window's pixels were lost or resized (exposed, shown again, a new size): the next
    /// frame must be drawn whole, not taken as still on screen.
    bool TakeRedrawRequest();
    /// True while the window shows what was last presented: a frame that repeats it need not be presented
    /// again (false after the window was exposed or resized, until the next present).
    bool ShowsLastPresent() const { return m_showsLastPresent; }

    /// A copy of the current output as a 32-bit RGBA surface; null (logged) on failure.
    SurfacePtr ReadPixels() const;
    /// Writes the current output to a PNG file (RGBA, 8 bits per channel); false (logged) on failure.
    bool SavePng(const std::string& path) const;
    /// Writes any surface (e.g. one from ReadPixels) to a PNG file; false (logged) on failure.
    static bool WritePng(SDL_Surface& surface, const std::string& path);

private:
    RenderDevice() = default;
    bool HasPictureArea() const { return m_area.w > 0 && m_area.h > 0; }
    void PaintBars() const;
    SDL_Surface* AreaView(SDL_Surface& output) const;
    /// Notes window events that lose the window's pixels (an SDL event watch).
    static int WatchWindow(void* device, SDL_Event* event);

    WindowPtr m_window;
    SurfacePtr m_surface; // headless target
    RendererPtr m_renderer;
    bool m_software = false;
    bool m_videoStarted = false;
    SDL_Rect m_area{};             // the picture area; empty: the whole output
    mutable SurfacePtr m_areaView; // the picture area's pixels of the software output, as a surface
    bool m_redrawRequested = true;
    mutable bool m_showsLastPresent = false;
    bool m_watching = false;
};

} // namespace pv

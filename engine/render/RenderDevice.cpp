/*
 * Opens an SDL drawing target, a window or an offscreen surface, and keeps one renderer over it
 * through which frames are cleared, shown and read back. Create builds the parts in order and
 * gives up with null when one fails; the destructor then undoes what was already started. During a
 * frame the picture area confines drawing to a part of the output, Clear fills that part, and
 * Present blackens the rest and shows the window. With the software renderer, SoftwareOutput also
 * hands out the output's pixels, which Clear writes directly. An event watch keeps two flags that
 * say whether the window has lost its picture.
 */
#include "engine/render/RenderDevice.h"
#include "engine/render/DrawCalls.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/FrameDigest.h"
#include "engine/render/PlainOutput.h"
#include "engine/render/WindowRenderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

namespace pv
{

std::unique_ptr<RenderDevice> RenderDevice::Create(const RenderDeviceDef& def)
{
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    // A zero or negative size becomes 1, so a 0 x 600 request opens as 1 x 600.
    const int width = std::max(1, def.width);
    const int height = std::max(1, def.height);
    if (def.headless)
    {
        device->m_surface.reset(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!device->m_surface)
        {
            Log::Error("render: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                       " surface: " + SDL_GetError());
            return nullptr;
        }
        // This renderer draws straight into the surface's memory and does not own it, so the
        // surface has to stay alive until the renderer is gone.
        device->m_renderer.reset(SDL_CreateSoftwareRenderer(device->m_surface.get()));
        device->m_software = true;
    }
    else
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            Log::Error(std::string("render: no video: ") + SDL_GetError());
            return nullptr;
        }
        // Set once SDL has accepted the start, so the early returns below still lead to a matching
        // quit in the destructor, and a failed start does not.
        device->m_videoStarted = true;
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
        if (def.resizable)
        {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        device->m_window.reset(SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                                SDL_WINDOWPOS_CENTERED, width, height, flags));
        if (!device->m_window)
        {
            Log::Error(std::string("render: cannot open a window: ") + SDL_GetError());
            return nullptr;
        }
        WindowRenderer::Made made =
            WindowRenderer::Create(*device->m_window, {.preferSoftware = def.preferSoftware,
                                                       .forceAccelerated = def.forceAccelerated});
        device->m_renderer = std::move(made.renderer);
        device->m_software = made.software;
    }
    if (!device->m_renderer)
    {
        Log::Error(std::string("render: cannot make a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(device->m_renderer.get(), SDL_BLENDMODE_BLEND);
    if (device->m_window)
    {
        // SDL keeps the bare device address. It stays valid while the unique_ptr is moved around,
        // because the object itself does not move, and the destructor takes the watch off again.
        SDL_AddEventWatch(&RenderDevice::WatchWindow, device.get());
        device->m_watching = true;
    }
    if (device->m_software)
    {
        // The callback asks for the surface at each call instead of storing one, since the surface
        // changes with window size, render target and picture area.
        const RenderDevice* raw = device.get();
        DrawCalls::SetSoftwareOutput(device->m_renderer.get(), [raw] { return raw->SoftwareOutput(); });
    }
    return device;
}

// SDL calls a watch as an event enters the queue, before the program polls it. The return value of
// a watch is ignored, so 0 here does not drop the event.
int RenderDevice::WatchWindow(void* data, SDL_Event* event)
{
    auto* device = static_cast<RenderDevice*>(data);
    if (event->type != SDL_WINDOWEVENT || device->m_window == nullptr ||
        event->window.windowID != SDL_GetWindowID(device->m_window.get()))
    {
        return 0;
    }
    switch (event->window.event)
    {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Two flags because they end differently: the request lasts until TakeRedrawRequest reads
        // it, the other stays false until the next Present.
        device->m_redrawRequested = true;
        device->m_showsLastPresent = false;
        break;
    default:
        break;
    }
    return 0;
}

// Reading clears the request, so a second call in the same frame gets false. The flag starts out
// true, which makes the first frame count as one to draw whole.
bool RenderDevice::TakeRedrawRequest()
{
    const bool requested = m_redrawRequested;
    m_redrawRequested = false;
    return requested;
}

// Order matters: the output callback and the event watch both point at this object and go first,
// then the renderer, then the surface or window it draws into, and the video subsystem last.
RenderDevice::~RenderDevice()
{
    if (m_renderer)
    {
        DrawCalls::SetSoftwareOutput(m_renderer.get(), {});
    }
    if (m_watching)
    {
        SDL_DelEventWatch(&RenderDevice::WatchWindow, this);
    }
    m_renderer.reset();
    m_surface.reset();
    m_window.reset();
    if (m_videoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int RenderDevice::OutputWidth() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &w, &h);
    return w;
}

int RenderDevice::OutputHeight() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &w, &h);
    return h;
}

int RenderDevice::Width() const
{
    return HasPictureArea() ? m_area.w : OutputWidth();
}

int RenderDevice::Height() const
{
    return HasPictureArea() ? m_area.h : OutputHeight();
}

void RenderDevice::SetPictureArea(const SDL_Rect& area)
{
    // Whole and empty areas are both stored as an empty rectangle, so HasPictureArea is the one
    // test needed elsewhere. In a 1000 x 800 output, {275, 0, 450, 800} is kept and {0, 0, 1000,
    // 800} is not.
    const bool whole = area.x == 0 && area.y == 0 && area.w == OutputWidth() && area.h == OutputHeight();
    m_area = whole || area.w <= 0 || area.h <= 0 ? SDL_Rect{} : area;
    SDL_RenderSetViewport(m_renderer.get(), HasPictureArea() ? &m_area : nullptr);
}

void RenderDevice::PaintBars() const
{
    const int w = OutputWidth();
    const int h = OutputHeight();
    // Top and bottom bars span the full width, the side bars just the height of the picture, so
    // they do not overlap. For {275, 0, 450, 800} in 1000 x 800, top and bottom have height 0, the
    // left bar is 275 wide, and the right one starts at 725 and is 275 wide.
    const SDL_Rect bars[] = {{0, 0, w, m_area.y},
                             {0, m_area.y + m_area.h, w, h - m_area.y - m_area.h},
                             {0, m_area.y, m_area.x, m_area.h},
                             {m_area.x + m_area.w, m_area.y, w - m_area.x - m_area.w, m_area.h}};
    // The viewport shifts and clips what is drawn, so with it in place the bars, which lie outside
    // it, would not appear. It is put back after the loop for later drawing.
    SDL_RenderSetViewport(m_renderer.get(), nullptr);
    SDL_RenderSetClipRect(m_renderer.get(), nullptr);
    SDL_SetRenderDrawColor(m_renderer.get(), 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
    {
        if (bar.w > 0 && bar.h > 0) // an empty rectangle still fills a line with some renderers
        {
            SDL_RenderFillRect(m_renderer.get(), &bar);
        }
    }
    SDL_RenderSetViewport(m_renderer.get(), &m_area);
}

SDL_Surface* RenderDevice::SoftwareOutput() const
{
    if (!m_software || SDL_GetRenderTarget(m_renderer.get()) != nullptr)
    {
        return nullptr;
    }
    // The window's surface is fetched anew each time because SDL invalidates it when the window is
    // resized.
    SDL_Surface* output = m_surface  ? m_surface.get()
                          : m_window ? SDL_GetWindowSurface(m_window.get())
                                     : nullptr;
    return output != nullptr && HasPictureArea() ? AreaView(*output) : output;
}

SDL_Surface* RenderDevice::AreaView(SDL_Surface& output) const
{
    if (m_area.x + m_area.w > output.w || m_area.y + m_area.h > output.h)
    {
        return nullptr; // laid out for another size: the next layout comes before the next frame's drawing
    }
    // Address of the picture's top left pixel: whole rows by pitch, then pixels within the row.
    // With a pitch of 4000 bytes, 4 bytes a pixel and an area at (275, 10), that is 40000 + 1100 =
    // 41100 bytes in.
    Uint8* corner = static_cast<Uint8*>(output.pixels) + m_area.y * output.pitch +
                    m_area.x * output.format->BytesPerPixel;
    // The view shares the output's pixels and copies none. It is kept between calls and made again
    // when the start address, size or pitch differs, as after a resize.
    if (!m_areaView || m_areaView->pixels != corner || m_areaView->w != m_area.w ||
        m_areaView->h != m_area.h || m_areaView->pitch != output.pitch)
    {
        m_areaView.reset(SDL_CreateRGBSurfaceWithFormatFrom(
            corner, m_area.w, m_area.h, output.format->BitsPerPixel, output.pitch, output.format->format));
    }
    return m_areaView.get();
}

float RenderDevice::PixelDensity() const
{
    if (!m_window)
    {
        return 1.0f;
    }
    int points = 0;
    int unusedHeight = 0;
    SDL_GetWindowSize(m_window.get(), &points, &unusedHeight);
    // A 450-point window with a 900-pixel output gives 2. A window that reports no width counts as
    // density 1, which avoids dividing by zero.
    return points > 0 ? static_cast<float>(OutputWidth()) / static_cast<float>(points) : 1.0f;
}

void RenderDevice::Clear(SDL_Color color) const
{
    SDL_SetRenderDrawColor(m_renderer.get(), color.r, color.g, color.b, color.a);
    SDL_Surface* output = SoftwareOutput();
    // Writing pixels by hand needs an output of 4-byte pixels that can be touched without locking.
    // In the other cases the renderer does the clearing.
    if (output == nullptr || output->format->BytesPerPixel != 4 || SDL_MUSTLOCK(output) ||
        !IsPlainOutput(m_renderer.get()))
    {
        DrawCalls::Clear(m_renderer.get());
        return;
    }
    // SDL's software renderer clears with non-temporal stores, which take the whole output out of the
    // caches just before the frame is drawn into it; the same pixels written plainly stay there.
    const Uint32 pixel = SDL_MapRGBA(output->format, color.r, color.g, color.b, color.a);
    // The value handed over is mixed from the pixel, so the clear colour takes part in it. On
    // false the output is left untouched.
    if (!DrawCalls::WriteOutput(m_renderer.get(), FrameDigest::Mix(0xC1EA5, pixel)))
    {
        return;
    }
    // Drawing still queued in the renderer would otherwise run after these writes and land on top
    // of the cleared pixels.
    SDL_RenderFlush(m_renderer.get());
    // One row is filled pixel by pixel (SDL_memset4 is a plain loop of 4-byte stores on x86-64) and copied
    // into the others, which memcpy does many bytes a store.
    auto* const first = static_cast<Uint8*>(output->pixels);
    // Bytes of the visible row, not the pitch: a 450-pixel picture area is 1800 bytes wide even
    // where the output's rows are 4000 apart, and copying more would run into the bars.
    const auto rowBytes = static_cast<std::size_t>(output->w) * 4;
    SDL_memset4(first, pixel, static_cast<std::size_t>(output->w));
    Uint8* row = first;
    for (int y = 1; y < output->h; ++y)
    {
        row += output->pitch;
        std::memcpy(row, first, rowBytes);
    }
}

void RenderDevice::Present() const
{
    if (m_window)
    {
        // The bars go on last, over the finished picture's surroundings, and only a window gets
        // them; a headless output is just flushed so its surface holds everything drawn.
        if (HasPictureArea())
        {
            PaintBars();
        }
        SDL_RenderPresent(m_renderer.get());
        m_showsLastPresent = true;
    }
    else
    {
        SDL_RenderFlush(m_renderer.get());
    }
}

SurfacePtr RenderDevice::ReadPixels() const
{
    const int w = Width();
    const int h = Height();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shot)
    {
        Log::Error(std::string("capture: no surface: ") + SDL_GetError());
        return nullptr;
    }
    // A null rectangle reads the current viewport, which is the picture area when one is set, so
    // the result fits the Width() x Height() surface made above.
    if (SDL_RenderReadPixels(m_renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) !=
        0)
    {
        Log::Error(std::string("capture: cannot read pixels: ") + SDL_GetError());
        return nullptr;
    }
    return shot;
}

bool RenderDevice::SavePng(const std::string& path) const
{
    const SurfacePtr shot = ReadPixels();
    return shot && WritePng(*shot, path);
}

bool RenderDevice::WritePng(SDL_Surface& surface, const std::string& path)
{
    if (IMG_SavePNG(&surface, path.c_str()) != 0)
    {
        Log::Error("capture: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    // Reached after a successful write only, so a failed capture does not trigger it.
    Paths::PersistDataDir();
    return true;
}

} // namespace pv

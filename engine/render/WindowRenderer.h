#pragma once
// The renderer of a window. A real GPU gets SDL's accelerated renderer. Where OpenGL would only be a
// rasteriser on the CPU (Mesa's llvmpipe or softpipe: a virtual display, a remote desktop, a machine without
// a GPU), SDL's software renderer draws straight into the window's own framebuffer (on X11 a shared-memory
// image) and presents it without a GL texture: putting the finished frame through OpenGL on llvmpipe costs
// about as much as drawing it, and loading the GL driver maps libLLVM (tens of MB) for nothing.
//
// Whether a GPU can be there is read from the display without loading OpenGL: an X server offers direct
// rendering (DRI3, DRI2, or NVIDIA's NV-GLX) only with a GPU behind it, and Wayland needs a DRM render node.
// Only where a GPU may be is the accelerated renderer made and its GL_RENDERER read; a software rasteriser
// found there is dropped for the software path as well (the driver stays loaded then).

#include "engine/render/SdlHandles.h"

#include <string_view>

namespace pv
{

/// Makes and chooses a window's renderer (see the file comment). Main thread only.
class WindowRenderer
{
public:
    /// How to choose.
    struct Request
    {
        bool preferSoftware = false;   ///< skip the accelerated renderer
        bool forceAccelerated = false; ///< keep OpenGL even on a software rasteriser
    };
    /// The renderer made, and whether it is SDL's software renderer.
    struct Made
    {
        RendererPtr renderer;
        bool software = false;
    };

    /// Makes the window's renderer; a null renderer (logged) when SDL cannot make one.
    static Made Create(SDL_Window& window, const Request& request);
    /// True when `glRenderer` (the GL_RENDERER string) names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasteriser(std::string_view glRenderer);
    /// True when the window's display cannot have a GPU behind it (known without loading OpenGL).
    static bool DisplayHasNoGpu(SDL_Window& window);

private:
    static RendererPtr MakeSoftware(SDL_Window& window);
    static bool RunsOnTheCpu(SDL_Renderer& renderer);
};

} // namespace pv

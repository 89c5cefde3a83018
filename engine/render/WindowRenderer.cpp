#include "engine/render/WindowRenderer.h"

#include "engine/core/Log.h"

#include <SDL2/SDL_syswm.h>

#include <filesystem>
#include <string>
#include <system_error>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace pv
{

namespace
{

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
/// True when the X server offers one of the extensions a GPU's direct rendering needs. SDL has loaded
/// libX11 already; it is looked up there rather than linked.
bool XServerOffersDirectRendering(Display* display)
{
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
    {
        return true; // cannot tell: let the GL check decide
    }
    using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    bool offers = query == nullptr;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
    {
        int opcode = 0;
        int event = 0;
        int error = 0;
        offers = offers || query(display, name, &opcode, &event, &error) != 0;
    }
    dlclose(x11);
    return offers;
}
#endif

/// True when the machine has a DRM render node (a GPU a Wayland compositor could share).
bool HasRenderNode()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    {
        if (entry.path().filename().string().starts_with("renderD"))
        {
            return true;
        }
    }
    return false;
}

} // namespace

bool WindowRenderer::IsSoftwareRasteriser(std::string_view glRenderer)
{
    for (const std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    {
        if (glRenderer.find(cpu) != std::string_view::npos)
        {
            return true;
        }
    }
    return false;
}

bool WindowRenderer::DisplayHasNoGpu(SDL_Window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(&window, &info) != SDL_TRUE)
    {
        return false; // cannot tell
    }
    switch (info.subsystem)
    {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    case SDL_SYSWM_X11:
        return !XServerOffersDirectRendering(info.info.x11.display);
#endif
    case SDL_SYSWM_WAYLAND:
        return !HasRenderNode();
    default:
        return false;
    }
}

bool WindowRenderer::RunsOnTheCpu(SDL_Renderer& renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(&renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).find("opengl") == std::string_view::npos)
    {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01; // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr && IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

RendererPtr WindowRenderer::MakeSoftware(SDL_Window& window)
{
    // The window's framebuffer is the display's own (on X11 a shared-memory image), not a texture SDL would
    // otherwise put on an accelerated renderer of its own. Read when the framebuffer is first made; the
    // environment variable SDL_FRAMEBUFFER_ACCELERATION still decides when set.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return RendererPtr(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
}

WindowRenderer::Made WindowRenderer::Create(SDL_Window& window, const Request& request)
{
    const bool accelerate = request.forceAccelerated || (!request.preferSoftware && !DisplayHasNoGpu(window));
    if (!accelerate && !request.preferSoftware)
    {
        Log::Info("render: no GPU behind this display; drawing with SDL's software renderer");
    }
    if (accelerate)
    {
        RendererPtr renderer(SDL_CreateRenderer(&window, -1, SDL_RENDERER_ACCELERATED));
        if (renderer && (request.forceAccelerated || !RunsOnTheCpu(*renderer)))
        {
            return {std::move(renderer), false};
        }
        if (renderer)
        {
            Log::Info("render: OpenGL is a software rasteriser here; drawing with SDL's software renderer");
        }
    }
    RendererPtr software = MakeSoftware(window);
    if (!software)
    {
        Log::Error(std::string("render: cannot make a renderer: ") + SDL_GetError());
    }
    return {std::move(software), true};
}

} // namespace pv

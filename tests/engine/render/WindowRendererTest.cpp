// The renderer of a window on a display without a GPU (a private Xvfb): SDL's software renderer drawing into
// the window's own framebuffer, with no OpenGL driver loaded into the process.

#include "engine/render/WindowRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/testing/VirtualDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace pv
{
namespace
{

/// True when the process has a shared object whose path holds `part` mapped.
bool Mapped(const std::string& part)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find(part) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

/// SDL's X11 video for the test's own display, whatever driver the test run picked.
class X11Video
{
public:
    X11Video()
    {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
        {
            m_previous = driver;
            m_had = true;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~X11Video()
    {
        if (m_had)
        {
            setenv("SDL_VIDEODRIVER", m_previous.c_str(), 1);
        }
        else
        {
            unsetenv("SDL_VIDEODRIVER");
        }
    }
    X11Video(const X11Video&) = delete;
    X11Video& operator=(const X11Video&) = delete;

private:
    std::string m_previous;
    bool m_had = false;
};

TEST(WindowRenderer, TellsTheRasterisersThatRunOnTheCpu)
{
    struct Case
    {
        const char* glRenderer;
        bool cpu;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WindowRenderer::IsSoftwareRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
    }
}

TEST(WindowRenderer, AVirtualDisplayGetsTheSoftwareRendererWithoutLoadingOpenGl)
{
    testing::VirtualDisplay display(640, 900);
    if (!display.IsRunning())
    {
        GTEST_SKIP() << display.Why();
    }
    const X11Video video;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        std::unique_ptr<RenderDevice> device =
            RenderDevice::Create({.width = 120, .height = 200, .headless = false});
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(device->IsSoftware());
        ASSERT_NE(device->Window(), nullptr);
        EXPECT_TRUE(WindowRenderer::DisplayHasNoGpu(*device->Window()));
        device->Clear({200, 40, 10, 255});
        device->Present();
        const SurfacePtr frame = device->ReadPixels();
        ASSERT_NE(frame, nullptr);
        const auto* pixel = static_cast<const Uint8*>(frame->pixels);
        EXPECT_EQ(pixel[0], 200);
        EXPECT_EQ(pixel[1], 40);
        EXPECT_EQ(pixel[2], 10);
        EXPECT_FALSE(Mapped("libLLVM")) << "the GL driver's compiler is loaded";
        EXPECT_FALSE(Mapped("swrast_dri")) << "Mesa's GL driver is loaded";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace pv

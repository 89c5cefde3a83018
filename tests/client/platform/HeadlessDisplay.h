#pragma once
// A test harness that draws: a headless engine over an offscreen render device of a chosen size, whose
// frames can be written as PNG into the captures folder ($PV_CAPTURES_DIR, else "captures" in the working
// folder, which is the build folder under CTest) for a person to look at.

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class HeadlessDisplay
{
public:
    explicit HeadlessDisplay(int width = 450, int height = 800)
        : m_device(pv::RenderDevice::Create({.width = width, .height = height, .headless = true})),
          m_harness(std::make_unique<pv::testing::TestHarness>())
    {
        pv::Engine& engine = m_harness->GetEngine();
        pv::Input& input = pv::InputSystem::Of(engine).GetInput();
        input.SetPollSdl(false);
        input.SetScreenSize(width, height);
        if (m_device)
            m_render = &engine.AddSystem<pv::RenderSystem>(*m_device);
    }
    ~HeadlessDisplay()
    {
        m_harness.reset(); // the engine's systems go before the device they draw on
        m_device.reset();
    }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    pv::testing::TestHarness& Harness() { return *m_harness; }
    pv::Engine& GetEngine() { return m_harness->GetEngine(); }
    /// False when no offscreen device could be made.
    bool CanDraw() const { return m_render != nullptr; }

    /// Runs one frame and writes it to <captures>/<name>.png. Returns the file, empty when not written.
    std::filesystem::path Capture(const std::string& name)
    {
        if (!m_render)
            return {};
        std::error_code error;
        std::filesystem::create_directories(ArtifactsDir(), error);
        const std::filesystem::path file = std::filesystem::absolute(ArtifactsDir() / (name + ".png"));
        bool written = false;
        m_render->RequestCapture(file, [&written](const std::filesystem::path&, bool ok) { written = ok; });
        m_harness->StepFrames(1);
        return written ? file : std::filesystem::path{};
    }

    static std::filesystem::path ArtifactsDir()
    {
        if (const char* dir = std::getenv("PV_CAPTURES_DIR"); dir && *dir)
            return dir;
        return "captures";
    }

private:
    std::unique_ptr<pv::RenderDevice> m_device;
    std::unique_ptr<pv::testing::TestHarness> m_harness;
    pv::RenderSystem* m_render = nullptr;
};

// Text: laying out a line of mixed scripts and directions, a frame of still interface labels, and a name
// label handed a 900,000-character name. Counters: allocs_per_layout and allocs_per_frame (the goal in
// steady state is 0), and for the huge name the memory the process grew by (peak_rss_growth_kb, the goal
// is a few megabytes, not the gigabytes of rasterising the whole name) and the texture it drew.

#include "bench/common/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLayout.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIText.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace
{

using namespace pv;

/// The process's peak resident memory so far, kilobytes.
long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// A headless 450 x 800 interface with 40 labels of the kinds the screens show.
struct Interface
{
    Interface()
        : device(RenderDevice::Create({.width = 450, .height = 800, .headless = true})),
          harness(std::make_unique<testing::TestHarness>())
    {
        Engine& engine = harness->GetEngine();
        render = &engine.AddSystem<RenderSystem>(*device);
        canvas = &engine.CreateObject("Canvas");
        canvas->AddComponent<UICanvas>();
        const char* texts[] = {"Score : 12800", "\xd8\xa7\xd9\x84\xd9\x86\xd9\x82\xd8\xa7\xd8\xb7 : 4736",
                               "\xe3\x83\x8b\xe3\x83\x83\xe3\x82\xaf\xe3\x83\x8d\xe3\x83\xbc\xe3\x83\xa0"
                               "\xe3\x82\x92\xe5\x85\xa5\xe5\x8a\x9b",
                               "Weitere Level folgen bald, bleib dran!"};
        for (int i = 0; i < 40; ++i)
        {
            UILabel& label = Add(i).AddComponent<UILabel>();
            label.SetSize({200, 40});
            label.SetFontSize(20);
            label.SetMinFontSize(12);
            label.SetEllipsis(i % 2 == 0);
            label.SetText(texts[i % 4]);
        }
        harness->StepFrames(3); // warm up: fits and textures of the labels
    }
    ~Interface() { harness.reset(); }

    SceneObject& Add(int i)
    {
        SceneObject& object = harness->GetEngine().CreateObject("label");
        object.SetParent(canvas, false);
        object.GetTransform().SetLocalPosition(
            {-100.0f + static_cast<float>(i % 2) * 200.0f, -380.0f + static_cast<float>(i / 2) * 40.0f, 0});
        return object;
    }

    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<testing::TestHarness> harness;
    RenderSystem* render = nullptr;
    SceneObject* canvas = nullptr;
};

Interface& Shared()
{
    static Interface ui;
    return ui;
}

void bench_text_layout(benchmark::State& state)
{
    Interface& ui = Shared();
    TextLayout layout;
    // An Arabic caption with a number and a Latin name in it, wrapped in two.
    const std::string text =
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Neon Fox \xd8\xa7\xd9\x84\xd9\x86\xd9\x82"
        "\xd8\xa7\xd8\xb7 : 12800 \xd8\xa7\xd9\x84\xd8\xa3\xd9\x81\xd8\xb6\xd9\x84";
    const TextStyle style{
        .face = FontFace::Latin, .sizePx = 22, .wrapWidthPx = 180, .align = TextAlign::Center};
    layout.Build(ui.render->GetFonts(), text, style); // warm up: buffers reach their size
    long long allocations = 0;
    long long builds = 0;
    for (auto _ : state)
    {
        const long long before = static_cast<long long>(pv::bench::AllocationCount());
        layout.Build(ui.render->GetFonts(), text, style);
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++builds;
        benchmark::DoNotOptimize(layout.Width());
    }
    state.counters["allocs_per_layout"] = static_cast<double>(allocations) / static_cast<double>(builds);
    state.counters["lines"] = static_cast<double>(layout.Lines().size());
}
BENCHMARK(bench_text_layout)->Unit(benchmark::kMicrosecond);

void bench_text_labels_frame(benchmark::State& state)
{
    Interface& ui = Shared();
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        const long long before = static_cast<long long>(pv::bench::AllocationCount());
        ui.harness->StepFrames(1);
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(bench_text_labels_frame)->Unit(benchmark::kMillisecond);

void bench_text_huge_name(benchmark::State& state)
{
    Interface& ui = Shared();
    UILabel& label = ui.Add(0).AddComponent<UILabel>();
    label.SetSize({200, 30});
    label.SetFontSize(20);
    label.SetWrap(false);
    label.SetMinFontSize(12);
    label.SetEllipsis(true);
    const long peakBefore = PeakRssKb();
    std::string name(900000, 'W');
    char letter = 'A';
    for (auto _ : state)
    {
        // A new name each time, so that nothing comes from a cache.
        name[0] = letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
        label.SetText(name);
        ui.harness->StepFrames(1);
    }
    const DesignCanvas canvas(450, 800);
    const UIDrawContext context{*ui.render, ui.render->GetSdlRenderer(), canvas};
    const SDL_FRect box{0, 0, 200, 30};
    const std::string& drawn = label.DrawnText(context, box);
    const TextTexture* texture = ui.render->GetTextCache().Get(
        drawn, UIText::CacheStyle(context, label.DrawnStyle(context, box), 200, drawn));
    state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - peakBefore);
    state.counters["drawn_bytes"] = static_cast<double>(drawn.size());
    state.counters["texture_px"] =
        texture != nullptr ? static_cast<double>(texture->width * texture->height) : 0.0;
    label.GetObject().Destroy();
}
BENCHMARK(bench_text_huge_name)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

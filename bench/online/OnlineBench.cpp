// 1,000 exchanges in flight at once through the transport against the local account server, run by the
// engine's frame like the game runs them: reports exchanges per second and the longest frame meanwhile.
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CWebManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "server/app/Clock.h"
#include "server/app/ServerApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace
{
constexpr int kExchanges = 1000;

// Each iteration starts all 1,000 requests before the first frame runs, then steps frames until as
// many handlers have counted. The loop has no other exit, so it needs a handler call for every
// request.
void BM_ConcurrentExchanges(benchmark::State& state)
{
    pv::testing::TestHarness harness;
    pv::Log::SetEchoToStderr(false);
    auto plugin = std::make_shared<ScriptedPlugin>();
    plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
    AndroidManager::SetActivity(plugin);
    harness.RegisterScene("Bench", [](pv::Scene&) {});
    harness.LoadScene("Bench");

    // The clock and the harness, whose data directory holds the database file, are declared before
    // the server, so on return they are destroyed after it.
    pv::server::SystemClock clock;
    pv::server::ServerConfig config;
    // Port 0 lets the system pick a free port; Start() returns the real one, so the URL can only
    // be built after it.
    config.http.port = 0;
    config.http.ipRate = 0.0;
    config.database = "sqlite:" + (harness.GetDataDir() / "bench.db").string();
    pv::server::ServerApp server(config, clock);
    const int port = server.Start();
    CDefine::ACCOUNT_URL = "http://127.0.0.1:" + std::to_string(port) + "/prism_volley/index.php";

    CWebManager& web = *CSingletonScene<CWebManager>::newInstance();
    double longestFrameMs = 0.0;
    std::int64_t frames = 0;
    std::int64_t done = 0;
    for (auto _ : state)
    {
        int replies = 0;
        // The handlers hold a reference to this iteration's `replies`, which stays valid because
        // the loop below doesn't leave the scope before all of them have counted.
        for (int i = 0; i < kExchanges; ++i)
        {
            WebForm form;
            form.AddField("cmd", "version").AddField("storetype", std::int64_t{0});
            web.StartSend(
                CDefine::ACCOUNT_URL, std::move(form), [&replies](const std::string&) { ++replies; }, false,
                10900, 0.0f);
        }
        while (replies < kExchanges)
        {
            // Only the frame is inside this measurement; starting the requests counts towards the
            // iteration's time but not towards the longest frame.
            const auto start = std::chrono::steady_clock::now();
            harness.StepFrames(1);
            ++frames;
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
            longestFrameMs = std::max(longestFrameMs, ms.count());
        }
        done += replies;
    }
    // kIsRate divides the total by the elapsed time: three iterations give 3,000 exchanges, which
    // over 1.5 s would read as 2,000 per second.
    state.counters["exchanges_per_s"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["frames"] = static_cast<double>(frames);
    server.Stop();
}
BENCHMARK(BM_ConcurrentExchanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

BENCHMARK_MAIN();

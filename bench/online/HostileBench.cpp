// The transport against a hostile peer, at the shipped limits: gzip bombs and replies at the size caps,
// run by the engine's frame like the game runs them. Reports the longest frame while the replies are
// handled, the growth of the process's peak memory, and the allocations of an idle frame; and the cost of
// parsing and walking a reply whose object container has 50,000 members.
#include "bench/common/AllocationCounter.h"
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/core/ClientConfig.h"
#include "client/online/CWebManager.h"
#include "client/online/GzipDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "tests/client/online/HostileServer.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

long PeakRssKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// One gzip member of `bytes` zeros, compressed from a small buffer (the zeros are never held at once).
std::string GzipZeros(std::size_t bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t left = bytes;;)
    {
        const std::size_t n = std::min(left, zeros.size());
        left -= n;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(n);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0)
        {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

/// About 520 KB that inflate to 512 MiB: eight members of 64 MiB of zeros.
std::string GzipBomb()
{
    const std::string member = GzipZeros(std::size_t{64} << 20);
    std::string bomb;
    for (int i = 0; i < 8; ++i)
    {
        bomb += member;
    }
    return bomb;
}

/// A valid reply of about `bytes` of JSON: one member of ranking-like records.
std::string LargeReply(std::size_t bytes)
{
    std::string text = "[[";
    for (int i = 0; text.size() < bytes; ++i)
    {
        text += (i ? ",{" : "{") + std::string(R"("strSection":"THISWEEK","strNick":"player)") +
                std::to_string(i) + R"(","lValue":")" + std::to_string(1000000 - i) + R"("})";
    }
    return text + "]]";
}

/// The game's manager at the shipped limits (1 MiB received, 8 MiB inflated) and a hostile peer.
class HostileRun
{
public:
    HostileRun()
    {
        pv::Log::SetEchoToStderr(false);
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        CDefine::ApplyConfig(ClientConfig());
        m_harness.RegisterScene("Bench", [](pv::Scene&) {});
        m_harness.LoadScene("Bench");
        m_web = CSingletonScene<CWebManager>::newInstance();
    }
    CWebManager& Web() { return *m_web; }
    hostile::HostileServer& Peer() { return m_peer; }

    /// Runs frames until every exchange is released; `handlerMs` counts what the handlers spend.
    void RunUntilIdle(const double& handlerMs)
    {
        m_harness.StepFrames(1);
        while (m_web->GetOpenRequestCount() > 0)
        {
            const double handlersBefore = handlerMs;
            const auto start = Clock::now();
            m_harness.StepFrames(1);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longestFrameMs = std::max(longestFrameMs, ms);
            longestTransportMs = std::max(longestTransportMs, ms - (handlerMs - handlersBefore));
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    /// Allocations per frame of an idle manager (it polls its client every frame).
    double IdleAllocationsPerFrame()
    {
        const std::uint64_t before = pv::bench::AllocationCount();
        m_harness.StepFrames(600);
        return static_cast<double>(pv::bench::AllocationCount() - before) / 600.0;
    }

    double longestFrameMs = 0.0;
    double longestTransportMs = 0.0; // the frame less the handlers' own work
    std::int64_t frames = 0;

private:
    pv::testing::TestHarness m_harness;
    std::shared_ptr<ScriptedPlugin> m_plugin = std::make_shared<ScriptedPlugin>();
    CWebManager* m_web = nullptr;
    hostile::HostileServer m_peer;
};

void BM_GzipBombs(benchmark::State& state)
{
    HostileRun run;
    run.Peer().Set("/bomb", hostile::Reply(200, {}, GzipBomb()));
    const long rssBefore = PeakRssKilobytes();
    const double noHandlers = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
        {
            run.Web().StartSend(run.Peer().Url("/bomb"), WebForm().AddField("cmd", "x"), nullptr, false,
                                10900, 0.0f);
        }
        run.RunUntilIdle(noHandlers);
    }
    state.counters["longest_frame_ms"] = run.longestFrameMs;
    state.counters["frames"] = static_cast<double>(run.frames);
    state.counters["peak_rss_growth_mb"] = static_cast<double>(PeakRssKilobytes() - rssBefore) / 1024.0;
    state.counters["allocs_per_idle_frame"] = run.IdleAllocationsPerFrame();
}
BENCHMARK(BM_GzipBombs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RepliesAtTheInflatedCap(benchmark::State& state)
{
    HostileRun run;
    run.Peer().Set("/large", hostile::GzipReply(LargeReply(std::size_t{7} << 20)));
    double longestHandlerMs = 0.0;
    double handlerMs = 0.0;
    for (auto _ : state)
    {
        int handled = 0;
        for (int i = 0; i < 4; ++i)
        {
            run.Web().StartSend(
                run.Peer().Url("/large"), WebForm().AddField("cmd", "x"),
                [&](const std::string& text)
                {
                    const auto start = Clock::now();
                    {
                        const auto reply = ReplyReader::Parse(text); // the document parsed ahead, walked
                        benchmark::DoNotOptimize(reply->At(0).Count());
                    }
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    longestHandlerMs = std::max(longestHandlerMs, ms);
                    handlerMs += ms;
                    ++handled;
                },
                false, 10900, 0.0f);
        }
        run.RunUntilIdle(handlerMs);
        if (handled != 4)
        {
            state.SkipWithError("a reply inside the caps was not handled");
        }
    }
    state.counters["longest_transport_ms"] = run.longestTransportMs;
    state.counters["longest_handler_ms"] = longestHandlerMs; // a handler's parse and walk of 7 MiB
    state.counters["frames"] = static_cast<double>(run.frames);
}
BENCHMARK(BM_RepliesAtTheInflatedCap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WalkObjectOfFiftyThousandMembers(benchmark::State& state)
{
    std::string text = "{";
    for (int i = 0; i < 50000; ++i)
    {
        text += (i ? ",\"m" : "\"m") + std::to_string(i) + R"(":[{"strSection":"THISWEEK","lValue":")" +
                std::to_string(i) + "\"}]";
    }
    text += "}";
    for (auto _ : state)
    {
        const auto reply = ReplyReader::Parse(text);
        std::int64_t sum = 0;
        for (std::size_t m = 0; m < reply->Count(); ++m)
        {
            sum += reply->At(m).At(0).Int("lValue");
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["members"] = 50000;
}
BENCHMARK(BM_WalkObjectOfFiftyThousandMembers)->Unit(benchmark::kMillisecond);
} // namespace

// The lobby and its ranking popup fed by a loopback peer with replies that pass every cap: 100,000 compact
// rows, and a rival's nickname of 900,000 characters. Frames are drawn into the offscreen target as in the
// screen tests. Reports the longest frame while the replies are handled, the popup's idle frame (median and
// longest), a tab switch, and the process's resident memory (sampled after every frame) before, during and
// after the popup. The popup runs with an empty reply too: what it costs then is the popup itself (its
// panels, drawn by SDL's software renderer), the same whatever a reply holds; the frames are also timed
// without drawing, which is the popup's own work.
#include "client/core/CDefine.h"
#include "client/online/CRankingReply.h"
#include "client/screens/RankingPopupUI.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "tests/client/online/OnlinePeers.h"
#include "tests/client/screens/LobbyFixture.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/// Resident memory of the process now, in MiB.
double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The lobby against a peer that answers every ranking request with one reply.
class RankingScreens
{
public:
    explicit RankingScreens(const std::string& reply)
    {
        pv::Log::SetEchoToStderr(false);
        m_peer.Script("inputrank", {{200, reply}});
        pv::test::LobbyFixture::PointAt(m_peer.Url(""));
        m_lobby.OpenLobby();
    }

    /// Runs one frame; its time in milliseconds. The peer gets a moment first, as a network would.
    double Frame()
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = Clock::now();
        m_lobby.harness->StepFrames(1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        peakMb = std::max(peakMb, ResidentMb());
        return ms;
    }
    /// Runs frames until the condition holds (at most 20 s); the longest of them in milliseconds.
    double FramesUntil(const std::function<bool()>& condition)
    {
        double longest = 0.0;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!condition() && Clock::now() < deadline)
            longest = std::max(longest, Frame());
        return longest;
    }
    /// Median and longest of `count` frames.
    struct Idle
    {
        double median = 0.0;
        double longest = 0.0;
    };
    Idle IdleFrames(int count)
    {
        std::vector<double> times;
        for (int i = 0; i < count; ++i)
            times.push_back(Frame());
        std::sort(times.begin(), times.end());
        return {times[times.size() / 2], times.back()};
    }
    /// The same without drawing.
    Idle UndrawnFrames(int count)
    {
        m_lobby.render->SetDrawEnabled(false);
        const Idle idle = IdleFrames(count);
        m_lobby.render->SetDrawEnabled(true);
        return idle;
    }

    GameCore::MenuController& Lobby() { return *m_lobby.Lobby(); }
    RankingPopupUI* Popup() { return m_lobby.harness->FindObjectOfType<RankingPopupUI>(); }

    double peakMb = 0.0;

private:
    pv::test::RecordingPeer m_peer{""};
    pv::test::LobbyFixture m_lobby;
};

/// The lobby whose weekly reply names the first rival with state.range(0) characters.
void BM_LobbyWithARivalName(benchmark::State& state)
{
    for (auto _ : state)
    {
        RankingScreens screens(pv::test::CompactRankingReply(
            50, std::string(static_cast<std::size_t>(state.range(0)), 'x'), "0"));
        const double startMb = ResidentMb();
        GameCore::MenuController& lobby = screens.Lobby();
        const double replyFrame = screens.FramesUntil([&] { return lobby.m_bReceiveRankingDataMode0; });
        const RankingScreens::Idle idle = screens.IdleFrames(240);
        state.counters["reply_frame_ms"] = replyFrame;
        state.counters["idle_frame_ms_median"] = idle.median;
        state.counters["idle_frame_ms_max"] = idle.longest;
        state.counters["rss_start_mb"] = startMb;
        state.counters["rss_peak_mb"] = screens.peakMb;
    }
}
BENCHMARK(BM_LobbyWithARivalName)
    ->Arg(16)
    ->Arg(900000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

/// The popup with a reply of state.range(0) rows (0: an empty reply).
void BM_RankingPopup(benchmark::State& state)
{
    for (auto _ : state)
    {
        RankingScreens screens(
            pv::test::CompactRankingReply(static_cast<std::size_t>(state.range(0)), "first", "0"));
        GameCore::MenuController& lobby = screens.Lobby();
        const double lobbyReplyFrame = screens.FramesUntil([&] { return lobby.m_bReceiveRankingDataMode0; });
        screens.IdleFrames(30);
        const double beforeMb = ResidentMb();

        lobby.RankingButton("Challenge Mode");
        const double openFrame = screens.FramesUntil(
            [&]
            {
                const RankingPopupUI* popup = screens.Popup();
                return popup != nullptr && popup->ShownTab().has_value();
            });
        const double openMb = ResidentMb();
        screens.IdleFrames(30);
        const RankingScreens::Idle drawn = screens.IdleFrames(240);
        const RankingScreens::Idle undrawn = screens.UndrawnFrames(240);

        double switchFrame = 0.0;
        for (int round = 0; round < 5; ++round)
        {
            for (const bool allTime : {true, false})
            {
                const auto start = Clock::now();
                allTime ? screens.Popup()->AllTime() : screens.Popup()->ThisWeek();
                const double call = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                switchFrame = std::max(switchFrame, call + screens.Frame());
            }
        }
        screens.Popup()->close();
        screens.IdleFrames(30);
        state.counters["rows_shown"] = static_cast<double>(
            std::min<std::size_t>(static_cast<std::size_t>(state.range(0)), CRankingReply::kMaxRowsPerList));
        state.counters["lobby_reply_frame_ms"] = lobbyReplyFrame;
        state.counters["open_frame_ms"] = openFrame;
        state.counters["idle_frame_ms_median"] = drawn.median;
        state.counters["idle_frame_ms_max"] = drawn.longest;
        state.counters["undrawn_frame_ms_median"] = undrawn.median;
        state.counters["undrawn_frame_ms_max"] = undrawn.longest;
        state.counters["tab_switch_ms"] = switchFrame;
        state.counters["rss_before_open_mb"] = beforeMb;
        state.counters["rss_open_mb"] = openMb;
        state.counters["rss_after_close_mb"] = ResidentMb();
        state.counters["rss_peak_mb"] = screens.peakMb;
    }
}
BENCHMARK(BM_RankingPopup)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

BENCHMARK_MAIN();

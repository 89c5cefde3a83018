// The transport against a hostile peer: replies that stall, trickle, bomb, nest, reorder, redirect or hide
// envelope fields in trailers. Every exchange must end on a defined path and nothing may crash.
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/core/ClientConfig.h"
#include "client/online/CWebManager.h"
#include "client/online/GzipDecoder.h"
#include "client/online/ReplyDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "tests/client/online/HostileServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using hostile::HostileServer;

/// Limits short enough for a test to wait them out.
struct TestLimits
{
    // The values stay text because ClientConfig::Set receives them as written. Tests override
    // single members with designated initializers, which must follow this declaration order.
    const char* connect = "2";
    const char* total = "4";
    const char* header = "4";
    const char* lowSpeedTime = "3";
    // This is 256 KiB of body as received, while the next cap is 1 MiB after inflation. A
    // well-packed reply can pass the first and still fail the second, so tests need both.
    const char* maxBytes = "262144";
    const char* maxInflated = "1048576";
};

// Drives the web manager frame by frame against a peer on real sockets. SetUp applies short limits
// and an empty scene, a test then sends and steps frames until the outcome shows in handler texts,
// retry counts, log lines or the peer's request count.
class HostileReplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network check is answered with true before an exchange can start, so a test does not
        // depend on the state of the machine's network.
        m_plugin = std::make_shared<ScriptedPlugin>();
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        Configure(TestLimits{});
        m_harness.RegisterScene("Empty", [](pv::Scene&) {});
        ASSERT_TRUE(m_harness.LoadScene("Empty"));
        m_web = CSingletonScene<CWebManager>::newInstance();
        // LogLines counts over the recent lines, so lines left by setup or by an earlier test must
        // not be among them.
        pv::Log::ClearRecentLines();
    }
    // The configuration is applied through a static call and outlives the fixture. Defaults are
    // put back so that the short limits do not reach tests that run later in the same process.
    void TearDown() override { CDefine::ApplyConfig(ClientConfig()); }

    // Tests may call this again after SetUp, as long as they do so before sending. A failed ASSERT
    // returns from this function alone, before ApplyConfig, so the limits applied earlier stay in
    // force.
    static void Configure(const TestLimits& limits)
    {
        ClientConfig config;
        ASSERT_TRUE(config.Set("http_connect_timeout", limits.connect));
        ASSERT_TRUE(config.Set("http_total_timeout", limits.total));
        ASSERT_TRUE(config.Set("http_header_timeout", limits.header));
        // The limit lies between the scripted rates: one byte every 100 ms is about 10 bytes a
        // second and falls below it, one byte every 4 ms is about 250 and stays above.
        ASSERT_TRUE(config.Set("http_low_speed_limit", "100"));
        ASSERT_TRUE(config.Set("http_low_speed_time", limits.lowSpeedTime));
        ASSERT_TRUE(config.Set("reply_max_bytes", limits.maxBytes));
        ASSERT_TRUE(config.Set("reply_max_inflated_bytes", limits.maxInflated));
        CDefine::ApplyConfig(config);
    }

    /// Runs frames until the condition holds; false after 20 s of wall time.
    bool StepUntil(const std::function<bool()>& condition)
    {
        // The deadline is wall time because the peers and their pauses run in real time, whatever
        // the frame clock does. The condition is tested before the first frame, so one that
        // already holds costs no step.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            m_harness.StepFrames(1);
            // The short sleep gives the peer's threads and the sockets real time to make progress
            // between frames.
            std::this_thread::sleep_for(500us);
        }
        return true;
    }
    void StepGameSeconds(double seconds)
    {
        // Waits in frame time and checks nothing itself. Tests use it after an outcome to give an
        // unwanted resend the chance to appear before they compare request counts.
        const double end = GameTime() + seconds;
        while (GameTime() < end)
        {
            m_harness.StepFrames(1);
            std::this_thread::sleep_for(200us);
        }
    }
    double GameTime() { return m_harness.GetEngine().GetClock().GetFrameTime(); }

    /// Starts an exchange whose handler stores the texts it gets.
    void Send(const std::string& url, std::int32_t process, std::vector<std::string>* texts)
    {
        // The process number is the key under which GetRetryCount later reports, so tests give
        // exchanges different numbers when they must be told apart. The handler keeps the bare
        // pointer, so the vector has to outlive the exchange; null drops the text.
        m_web->StartSend(
            url, WebForm().AddField("cmd", "version"),
            [texts](const std::string& text)
            {
                if (texts != nullptr)
                {
                    texts->push_back(text);
                }
            },
            false, process, 0.0f);
    }
    /// Log lines that contain all the fragments.
    static std::size_t LogLines(std::initializer_list<const char*> fragments)
    {
        // A line counts once, and only if all fragments occur in it, in whatever order. With
        // "failed" and "timed out", a line that has just one of them is not counted.
        const std::vector<std::string> lines = pv::Log::GetRecentLines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                      [&](const std::string& line)
                                                      {
                                                          for (const char* f : fragments)
                                                          {
                                                              if (line.find(f) == std::string::npos)
                                                              {
                                                                  return false;
                                                              }
                                                          }
                                                          return true;
                                                      }));
    }

    // Members are destroyed in reverse order, so the harness outlives the fixture's reference to
    // the plugin. The web manager is held as a plain pointer and is not deleted by the fixture.
    pv::testing::TestHarness m_harness;
    std::shared_ptr<ScriptedPlugin> m_plugin;
    CWebManager* m_web = nullptr;
};

std::string RandomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes)
    {
        c = static_cast<char>(random());
    }
    return bytes;
}

TEST_F(HostileReplyTest, StalledPeersEndAtTheirTimeOutAndDoNotHoldBackANewCommand)
{
    HostileServer peer;
    peer.Set("/stall", hostile::Stall());
    peer.Set("/ok", hostile::GzipReply("fine"));
    constexpr int kStalled = 9; // more than the connections the client keeps busy per host
    for (int i = 0; i < kStalled; ++i)
    {
        Send(peer.Url("/stall"), 10700, nullptr);
    }
    // All nine requests must arrive while none gets an answer. If stalled exchanges kept their
    // slots for themselves, the later ones would not show up here in the expected number.
    ASSERT_TRUE(StepUntil([&] { return peer.Requests("/stall") == kStalled; }))
        << "stalled exchanges hold back the ones after them: " << peer.Requests("/stall")
        << " reached the peer";

    // The new command runs as process 10900, so its outcome cannot mix with the count kept for the
    // stalled 10700 exchanges.
    std::vector<std::string> texts;
    Send(peer.Url("/ok"), 10900, &texts);
    ASSERT_TRUE(StepUntil([&] { return !texts.empty(); })) << "a new command waits behind stalled ones";
    EXPECT_EQ(texts, std::vector<std::string>{"fine"});
    // A count of zero proves the order of events: the answer came before the first of the nine had
    // failed, not after a slot was freed by a time-out.
    EXPECT_EQ(m_web->GetRetryCount(10700), 0) << "answered while the stalled ones still hang";

    // Each stalled exchange ends at its time-out and takes the failure path (10700: stop, count kept).
    ASSERT_TRUE(StepUntil([&] { return m_web->GetRetryCount(10700) == kStalled; }))
        << m_web->GetRetryCount(10700) << " of the stalled exchanges ended";
    EXPECT_EQ(LogLines({"process 10700", "failed"}), static_cast<std::size_t>(kStalled));
    // Three seconds of frame time follow the last failure, so a delayed resend would raise the
    // peer's count above nine.
    StepGameSeconds(3.0);
    EXPECT_EQ(peer.Requests("/stall"), static_cast<std::size_t>(kStalled)) << "no resend for 10700";
    EXPECT_TRUE(StepUntil([&] { return m_web->GetOpenRequestCount() == 0; }));
}

TEST_F(HostileReplyTest, SlowButSteadyPeersNeitherStarveANewCommandNorUseUpItsTimeOut)
{
    // Peers that keep every connection slot of the host busy until their own time-outs: four send the body
    // a few bytes at a time (above the low-speed limit), four send header lines that never end (header bytes
    // do not count for the low-speed check, whose time is long here).
    Configure({.total = "7", .header = "3.5", .lowSpeedTime = "20"});
    HostileServer peer;
    peer.Set("/drip", hostile::Trickle(100000, 4ms));
    peer.Set("/headers", hostile::HeaderDrip(100ms));
    peer.Set("/ok", hostile::GzipReply("fine"));
    constexpr int kEach = 4;
    for (int i = 0; i < kEach; ++i)
    {
        Send(peer.Url("/drip"), 10700, nullptr);
        Send(peer.Url("/headers"), 10601, nullptr);
    }
    // The command may be sent only after all eight slow requests have arrived, otherwise it could
    // take a slot that was still free and prove nothing.
    ASSERT_TRUE(StepUntil([&] { return peer.Requests("/drip") + peer.Requests("/headers") == 2 * kEach; }));

    // The command gets a slot while all eight still run, and its own time-out is whole when it does.
    std::vector<std::string> texts;
    // Recorded inside the handler, because the count falls again once exchanges close. The
    // expected nine are the eight slow exchanges plus the command itself, which still counts as
    // open while its handler runs.
    std::size_t openWhenAnswered = 0;
    m_web->StartSend(
        peer.Url("/ok"), WebForm().AddField("cmd", "version"),
        [&](const std::string& text)
        {
            texts.push_back(text);
            openWhenAnswered = m_web->GetOpenRequestCount();
        },
        false, 10900, 0.0f);
    // A failure of the command also ends the wait, so the next check reports it without running
    // into the 20 s deadline.
    ASSERT_TRUE(StepUntil([&] { return !texts.empty() || m_web->GetRetryCount(10900) > 0; }));
    EXPECT_EQ(texts, std::vector<std::string>{"fine"}) << "the command failed behind the slow peers";
    EXPECT_EQ(openWhenAnswered, static_cast<std::size_t>(2 * kEach + 1))
        << "the command waited until the slow peers ended";

    // Each slow peer ends at its own limit: the header phase, or the exchange's total time-out.
    ASSERT_TRUE(StepUntil([&] { return m_web->GetRetryCount(10700) == kEach; }));
    EXPECT_EQ(LogLines({"process 10601", "no complete reply header"}), static_cast<std::size_t>(kEach));
    EXPECT_EQ(LogLines({"process 10700", "timed out"}), static_cast<std::size_t>(kEach));
    EXPECT_TRUE(StepUntil([&] { return m_web->GetOpenRequestCount() == 0; }));
}

TEST_F(HostileReplyTest, TrickleBelowTheLowSpeedLimitAndAnEndlessReplyFailAtTheirTimeOuts)
{
    // With these limits the trickle fails after about one second below the low-speed limit. The
    // endless reply sends roughly 500 bytes a second, passes that check and is stopped by the
    // two-second total.
    Configure({.total = "2", .lowSpeedTime = "1"});
    HostileServer peer;
    peer.Set("/trickle", hostile::Trickle(100000, 100ms)); // 10 bytes a second: below the limit
    peer.Set("/endless", hostile::Trickle(1000000, 2ms));  // fast enough, but never done
    std::vector<std::string> texts;
    Send(peer.Url("/trickle"), 10700, &texts);
    Send(peer.Url("/endless"), 10900, &texts);
    ASSERT_TRUE(
        StepUntil([&] { return m_web->GetRetryCount(10700) == 1 && m_web->GetRetryCount(10900) == 1; }));
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(LogLines({"failed", "timed out"}), 2u) << "both ended by a time-out";
}

TEST_F(HostileReplyTest, EnvelopeFaultsAreResentAFewTimesThenTakeTheFailurePolicy)
{
    HostileServer peer;
    peer.Set("/code", hostile::GzipReply("x", {{"PDO-ERRORCODE", "HY000"}}));
    // The error code is the good one here, so the zero row count alone makes the envelope faulty.
    peer.Set("/rows", hostile::GzipReply("x", {{"PDO-ERRORCODE", "00000"}, {"PDO-DATAROWS", "0"}}));
    for (const std::string path : {"/code", "/rows"})
    {
        std::vector<std::string> texts;
        // Both paths use process 10700, and the wait below looks for a count of exactly 1, so the
        // failure left by the first path has to be cleared.
        m_web->m_dicRetryCount.clear();
        Send(peer.Url(path), 10700, &texts);
        std::vector<double> seen;
        ASSERT_TRUE(StepUntil(
            [&]
            {
                // The condition runs once per frame, so each request is stamped with the frame in
                // which it was first noticed. Requests noticed in the same frame get the same
                // time.
                while (seen.size() < peer.Requests(path))
                {
                    seen.push_back(GameTime());
                }
                // The count reaches 1 when the resends are used up, which shows that the resends
                // themselves do not raise it.
                return m_web->GetRetryCount(10700) == 1;
            }))
            << path << ": " << peer.Requests(path) << " requests";
        StepGameSeconds(12.0);
        ASSERT_EQ(peer.Requests(path), 1u + CWebManager::kEnvelopeResendLimit) << path;
        ASSERT_EQ(seen.size(), 1u + CWebManager::kEnvelopeResendLimit);
        EXPECT_LT(seen[1] - seen[0], 0.5) << path << ": the first resend goes at once";
        // Gaps are checked from the second resend on; the first has no delay and was checked
        // above.
        for (std::size_t i = 2; i < seen.size(); ++i)
        {
            EXPECT_GE(seen[i] - seen[i - 1], CWebManager::kEnvelopeResendDelay) << path << " resend " << i;
        }
        EXPECT_TRUE(texts.empty());
    }
}

TEST_F(HostileReplyTest, OversizedBodiesAndGzipBombsAreInvalidReplies)
{
    HostileServer peer;
    // Both 600 KiB bodies exceed the 256 KiB cap, once with the size declared in the head and once
    // chunked, where no total is announced.
    peer.Set("/big", hostile::Reply(200, {}, RandomBytes(600 * 1024)));
    peer.Set("/bigchunked", hostile::ChunkedReply({}, RandomBytes(600 * 1024), {}));
    // Sixteen MiB of zeros pack into a small body that passes the received-bytes cap, so the
    // inflated cap has to stop it.
    peer.Set("/bomb", hostile::GzipReply(std::string(16 * 1024 * 1024, '\0')));
    // Starting from 2 makes both wrong outcomes visible: a success would reset the count to 0 and
    // the failure path would raise it.
    m_web->m_dicRetryCount[10900] = 2;
    std::vector<std::string> texts;
    for (const char* path : {"/big", "/bigchunked", "/bomb"})
    {
        Send(peer.Url(path), 10900, &texts);
    }
    ASSERT_TRUE(StepUntil([&] { return peer.Requests() == 3 && m_web->GetOpenRequestCount() == 0; }));
    StepGameSeconds(3.0);
    EXPECT_TRUE(texts.empty()) << "no handler runs";
    EXPECT_EQ(m_web->GetRetryCount(10900), 2) << "the count is neither reset nor raised";
    EXPECT_EQ(peer.Requests(), 3u) << "no retry";
    EXPECT_EQ(LogLines({"more than 262144 bytes"}), 2u);
    EXPECT_EQ(LogLines({"inflates to more than 1048576 bytes"}), 1u);

    // A large reply inside the caps arrives whole, inflated on the background worker.
    std::string large(900 * 1024, 'a');
    // Changing every 97th character makes a lost or misplaced piece show in the comparison, while
    // the text still packs well below the received-bytes cap.
    for (std::size_t i = 0; i < large.size(); i += 97)
    {
        large[i] = static_cast<char>('a' + i % 26);
    }
    peer.Set("/large", hostile::GzipReply(large));
    Send(peer.Url("/large"), 10900, &texts);
    ASSERT_TRUE(StepUntil([&] { return !texts.empty(); }));
    // Compared inside EXPECT_TRUE so that a mismatch does not print 900 KiB of text.
    EXPECT_TRUE(texts.front() == large);
    EXPECT_EQ(m_web->GetRetryCount(10900), 0);
}

TEST_F(HostileReplyTest, DeepNestingIsRefusedAndObjectMembersKeepTheirReplyOrder)
{
    HostileServer peer;
    // A field nested 70,000 levels deep: a few hundred bytes once compressed.
    const std::string deep = R"([[{"strSection":"ACCOUNT","iResultCode":)" + std::string(70000, '[') +
                             std::string(70000, ']') + "}]]";
    peer.Set("/deep", hostile::GzipReply(deep));
    peer.Set("/order",
             hostile::GzipReply(R"({"zeta":{"r9":{"strSection":"THISWEEK"},"r1":{"strSection":"LASTWEEK"}},)"
                                R"("alpha":[{"strSection":"USERRANKDATA"}]})"));
    // Starts as true, so the false expected below can come only from the handler having run and
    // the parse having refused the text.
    bool deepParsed = true;
    std::vector<std::string> sections;
    m_web->StartSend(
        peer.Url("/deep"), WebForm().AddField("cmd", "login"),
        [&](const std::string& text)
        {
            const auto reply = ReplyReader::Parse(text);
            deepParsed = reply.has_value();
            if (reply)
            {
                sections.push_back(reply->At(0).At(0).Text("iResultCode")); // would recurse 70,000 deep
            }
        },
        false, 10700, 0.0f);
    m_web->StartSend(
        peer.Url("/order"), WebForm().AddField("cmd", "inputrank"),
        [&](const std::string& text)
        {
            const auto reply = ReplyReader::Parse(text);
            ASSERT_TRUE(reply);
            for (std::size_t m = 0; m < reply->Count(); ++m)
            {
                for (std::size_t r = 0; r < reply->At(m).Count(); ++r)
                {
                    sections.push_back(reply->At(m).At(r).Section());
                }
            }
        },
        false, 90006, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return peer.Requests() == 2 && m_web->GetOpenRequestCount() == 0; }));
    EXPECT_FALSE(deepParsed) << "refused (by the parse ahead: the text is over 64 KiB)";
    EXPECT_EQ(sections, (std::vector<std::string>{"THISWEEK", "LASTWEEK", "USERRANKDATA"}));

    // A reply large enough to be parsed ahead, off the main thread, keeps its order all the same.
    std::string large = "{";
    // Names count down from m3999 while sections count up from S0, so sorting by name would
    // reverse the result. Each member takes at least 29 characters, which gives over 116,000 bytes
    // in all.
    for (int i = 0; i < 4000; ++i)
    {
        large += (i ? ",\"m" : "\"m") + std::to_string(3999 - i) + R"(":[{"strSection":"S)" +
                 std::to_string(i) + "\"}]";
    }
    large += "}";
    ASSERT_GT(large.size(), ReplyDecoder::kInFrameBytes);
    peer.Set("/large", hostile::GzipReply(large));
    std::vector<std::string> largeSections;
    m_web->StartSend(
        peer.Url("/large"), WebForm().AddField("cmd", "inputrank"),
        [&](const std::string& text)
        {
            const auto reply = ReplyReader::Parse(text);
            ASSERT_TRUE(reply);
            for (std::size_t m = 0; m < reply->Count(); ++m)
            {
                largeSections.push_back(reply->At(m).At(0).Section());
            }
        },
        false, 90006, 0.0f);
    // The handler fills the list within one call, so a list that is not empty is already complete.
    ASSERT_TRUE(StepUntil([&] { return !largeSections.empty(); }));
    ASSERT_EQ(largeSections.size(), 4000u);
    EXPECT_EQ(largeSections.front(), "S0");
    EXPECT_EQ(largeSections.back(), "S3999");
}

TEST_F(HostileReplyTest, RedirectsAreFailuresAndTrailersAreNoEnvelope)
{
    HostileServer peer;
    peer.Set("/ok", hostile::GzipReply("target"));
    // The redirect carries a good error code and a gzip body, so the status is the one thing left
    // that can make it fail.
    peer.Set("/moved", hostile::Reply(302, {{"Location", peer.Url("/ok")}, {"PDO-ERRORCODE", "00000"}},
                                      GzipDecoder::Compress("moved")));
    peer.Set("/code-trailer",
             hostile::ChunkedReply({}, GzipDecoder::Compress("one"), {{"PDO-ERRORCODE", "HY000"}}));
    peer.Set("/rows-trailer", hostile::ChunkedReply({{"PDO-ERRORCODE", "00000"}},
                                                    GzipDecoder::Compress("two"), {{"PDO-DATAROWS", "0"}}));
    m_web->m_dicRetryCount[10900] = 4;
    std::vector<std::string> moved;
    Send(peer.Url("/moved"), 10700, &moved);
    ASSERT_TRUE(StepUntil([&] { return m_web->GetRetryCount(10700) == 1; }))
        << "a 3xx takes the failure path";
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(peer.Requests("/ok"), 0u) << "not followed";
    EXPECT_EQ(m_web->GetRetryCount(10900), 4);

    std::vector<std::string> texts;
    Send(peer.Url("/code-trailer"), 10900, &texts);
    Send(peer.Url("/rows-trailer"), 10900, &texts);
    ASSERT_TRUE(StepUntil([&] { return texts.size() == 2; }));
    StepGameSeconds(1.0);
    // The two exchanges may finish in either order, so the texts are sorted before the comparison.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(peer.Requests("/code-trailer") + peer.Requests("/rows-trailer"), 2u) << "no resend";
    // The accepted replies reset the count from 4 to 0, which confirms that they were treated as
    // successes.
    EXPECT_EQ(m_web->GetRetryCount(10900), 0);
}

} // namespace

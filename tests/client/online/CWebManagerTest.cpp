// The transport and the server clocks, against the project's own account server and a small fault server
// of the test's own, both on loopback ports.
#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/online/CWebManager.h"
#include "client/online/GzipDecoder.h"
#include "client/online/ReplyReader.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "server/app/Clock.h"
#include "server/app/ServerApp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
/// One scripted reply of the fault server.
struct FaultReply
{
    // An unscripted path is answered with these defaults: status 200, no headers, an empty body
    // and no delay.
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Answer waits this long after it has recorded the request, so a test can see the request
    // count rise while the reply is still outstanding.
    int delayMs = 0;
};

/// An HTTP server whose replies the test chooses, per path, in order (the last one repeats). It records the
/// paths it was asked for.
class FaultServer
{
public:
    FaultServer()
    {
        // One request per connection: the server closes it after the reply, so no idle keep-alive
        // connection holds a worker when the destructor stops the server.
        m_server.set_keep_alive_max_count(1);
        // The pattern matches every path, so a POST to a path without a script reaches Answer as
        // well and does not end as a 404.
        m_server.Post(".*",
                      [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        // Binding happens before the thread starts, so m_port is fixed by the time Url() can be
        // called, and no other thread writes it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Returning once the accept loop runs means that stop() in the destructor meets a running
        // loop, even in a test that ends at once.
        while (!m_server.is_running())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FaultServer()
    {
        // stop() makes listen_after_bind return, which ends the thread function. The join has to
        // follow before the members go, because the thread and its handlers use them, and
        // destroying a joinable std::thread ends the process.
        m_server.stop();
        m_thread.join();
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // Replaces whatever was left of the path's earlier script. It may be called while the server
    // runs: tests script new replies halfway through, and the lock keeps that apart from Answer.
    void Script(const std::string& path, std::vector<FaultReply> replies)
    {
        const std::lock_guard lock(m_mutex);
        m_replies[path] = std::deque<FaultReply>(replies.begin(), replies.end());
    }
    // Returns a copy taken under the lock, since worker threads may append to the list while the
    // test compares it.
    std::vector<std::string> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::size_t RequestCount() const { return Requests().size(); }

private:
    // Runs on the server's worker threads, possibly several at once. The request is recorded
    // before the reply goes out, so RequestCount() tells that a request has arrived, not that the
    // client has seen its answer.
    void Answer(const httplib::Request& req, httplib::Response& res)
    {
        FaultReply reply;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(req.path);
            // Indexing creates an empty queue for an unknown path; the reply then keeps the
            // defaults of FaultReply.
            auto& queue = m_replies[req.path];
            if (!queue.empty())
            {
                reply = queue.front();
                // The last reply stays in the queue and repeats. With {503, ok} the first request
                // gets 503 and pops it, and the second and all later ones get ok.
                if (queue.size() > 1)
                {
                    queue.pop_front();
                }
            }
        }
        // The lock is already released here, so a slow reply holds back neither other requests nor
        // a test that reads the count.
        if (reply.delayMs > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
        {
            res.set_header(name, value);
        }
        res.body = reply.body;
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<FaultReply>> m_replies;
    std::vector<std::string> m_requests;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Builds a 200 reply with a compressed body. It adds no Content-Encoding header, so the body is
// plain payload to HTTP and the client has to inflate it itself.
FaultReply Gzip(const std::string& text, std::vector<std::pair<std::string, std::string>> headers = {})
{
    return {200, std::move(headers), GzipDecoder::Compress(text)};
}

/// The project's account server, in process, on a free port with a fresh SQLite file.
class AccountServer
{
public:
    // Port 0 lets the system pick a free port. A given port lets a test bring the server up at an
    // address the client is already trying.
    explicit AccountServer(const std::filesystem::path& folder, int port = 0)
    {
        pv::server::ServerConfig config;
        config.http.port = port;
        config.http.threads = 8;
        config.http.ipRate = 0.0;
        config.http.keepAliveTimeoutSeconds = 1; // the client keeps its connection: do not hold the stop
        config.database = "sqlite:" + (folder / "server.db").string();
        m_app = std::make_unique<pv::server::ServerApp>(config, m_clock);
        // Start() returns the port in use, which Base() needs because the configured one may be 0.
        m_port = m_app->Start();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    // Declared before m_app, so it is destroyed after the app that was constructed with it.
    pv::server::SystemClock m_clock;
    std::unique_ptr<pv::server::ServerApp> m_app;
    int m_port = 0;
};

/// A loopback port that nobody listens on: bound without listening, read back, closed. (An httplib server
/// that is bound but never run keeps its listening socket open: connections to it would wait forever.)
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname then reads back which one was chosen. As
    // the socket never listens and is closed before the return, connecting to that port is
    // refused, and a server can bind to it later in the same test.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The kernel fills in the port in network byte order, so it has to be converted before it goes
    // into a URL.
    return ntohs(address.sin_port);
}

// Gives each test a harness of its own, a plugin that reports a working network, an empty scene
// and the web manager. Tests point the URLs in CDefine at their local server, start an exchange,
// and step frames until the effect shows.
class CWebManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plugin = std::make_shared<ScriptedPlugin>();
        // The manager asks the plugin for the network state before it sends. One test changes this
        // answer to false and gets a failure without any request reaching the peer.
        m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(true));
        AndroidManager::SetActivity(m_plugin);
        m_harness.RegisterScene("Empty", [](pv::Scene&) {});
        // A second scene, so that a test can load away from "Empty" while an exchange is under
        // way.
        m_harness.RegisterScene("Other", [](pv::Scene&) {});
        ASSERT_TRUE(m_harness.LoadScene("Empty"));
        m_web = CSingletonScene<CWebManager>::newInstance();
        // Some tests search or count recent log lines, so lines from set-up or an earlier test
        // must not be among them.
        pv::Log::ClearRecentLines();
        // The URLs are static and shared by all tests in the process. TearDown puts them back by
        // index, so the order here and the order there must stay the same.
        m_savedUrls = {CDefine::ACCOUNT_URL, CDefine::TIME_URL1, CDefine::TIME_URL11, CDefine::TIME_URL12,
                       CDefine::TIME_URL13};
    }
    void TearDown() override
    {
        CDefine::ACCOUNT_URL = m_savedUrls[0];
        CDefine::TIME_URL1 = m_savedUrls[1];
        CDefine::TIME_URL11 = m_savedUrls[2];
        CDefine::TIME_URL12 = m_savedUrls[3];
        CDefine::TIME_URL13 = m_savedUrls[4];
    }

    /// Runs frames, giving the loopback peers a moment each, until the condition holds (false after 10 s of
    /// wall time: the peers are real servers).
    bool StepUntil(const std::function<bool()>& condition)
    {
        // The limit is wall time because the peers run on real threads and sockets, whose speed
        // does not depend on game time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            // Checked after the condition, so a condition met by the last frame still counts as
            // success. A condition that holds from the start costs no frame.
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            m_harness.StepFrames(1);
            // Frames can run faster than a loopback round trip. The pause lets the server threads
            // work, so game time does not race far ahead of the replies.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    /// Runs frames for seconds of game time, giving the peers a moment each frame.
    void StepGameSeconds(double seconds)
    {
        // Stops at the first frame at or after the end, so it may overshoot by part of a frame.
        // The loop relies on game time moving on.
        const double end = GameTime() + seconds;
        while (GameTime() < end)
        {
            m_harness.StepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    double GameTime() { return m_harness.GetEngine().GetClock().GetFrameTime(); }

    pv::testing::TestHarness m_harness;
    std::shared_ptr<ScriptedPlugin> m_plugin;
    // Not owned by the fixture: it is what CSingletonScene hands out, and asking again returns the
    // same object.
    CWebManager* m_web = nullptr;
    std::vector<std::string> m_savedUrls;
};
} // namespace

TEST_F(CWebManagerTest, FirstStartAgainstTheAccountServer)
{
    AccountServer server(m_harness.GetDataDir());
    CDefine::ACCOUNT_URL = server.Base() + "/prism_volley/index.php";
    int calls = 0;
    std::string section;
    std::string result;
    // Starts above zero so that the reset after a success can be seen.
    m_web->m_dicRetryCount[10700] = 3;
    WebForm form;
    form.AddField("cmd", "login").AddField("id", "device-1").AddField("storetype", std::int64_t{0});
    form.AddField("country", "KR").AddField("language", "ko");
    m_web->StartSend(
        CDefine::ACCOUNT_URL, form,
        [&](const std::string& text)
        {
            ++calls;
            const auto reply = ReplyReader::Parse(text);
            // Leaves the handler only, not the test. After a failed parse section and result stay
            // empty, and the checks below fail too.
            ASSERT_TRUE(reply);
            const auto record = reply->At(0).At(0);
            section = record.Section();
            result = record.Text("iResultCode");
        },
        false, 10700, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    // StepUntil returns at the first call. The extra frames give a second, unwanted call the
    // chance to show before the count is compared.
    m_harness.StepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(section, "ACCOUNT");
    EXPECT_EQ(result, "1");
    EXPECT_EQ(m_web->GetRetryCount(10700), 0) << "a success resets the count";
    EXPECT_TRUE(StepUntil([&] { return m_web->GetOpenRequestCount() == 0; })) << "the request is released";
}

TEST_F(CWebManagerTest, EnvelopeErrorsResendAndSuccessWithoutHeadersIsAccepted)
{
    // Each path answers first with an envelope the client must refuse, then with one it must
    // accept. The code "0" is refused although "00000" passes, so it is compared as text and not
    // as a number. A row count of "0" is refused even beside a good code, and a reply with neither
    // header is accepted.
    FaultServer fault;
    fault.Script("/code",
                 {Gzip("first", {{"PDO-ERRORCODE", "0"}}), Gzip("second", {{"PDO-ERRORCODE", "00000"}})});
    fault.Script("/rows",
                 {Gzip("first", {{"PDO-ERRORCODE", "00000"}, {"PDO-DATAROWS", "0"}}), Gzip("second")});
    for (const std::string path : {"/code", "/rows"})
    {
        std::vector<std::string> texts;
        m_web->StartSend(
            fault.Url(path), WebForm().AddField("cmd", "x"),
            [&](const std::string& text) { texts.push_back(text); }, false, 10700, 0.0f);
        ASSERT_TRUE(StepUntil([&] { return !texts.empty(); })) << path;
        m_harness.StepFrames(5);
        // The body of the refused reply must not reach the handler: "first" would stand in the
        // list if it did.
        EXPECT_EQ(texts, std::vector<std::string>{"second"}) << path;
    }
    // Two paths with one refused and one accepted request each make four. A fifth would mean a
    // resend after a success.
    EXPECT_EQ(fault.RequestCount(), 4u);
}

TEST_F(CWebManagerTest, TransportErrorGoesToTheFailureSequenceAfterTwoGameSeconds)
{
    FaultServer fault;
    // Error status with envelope headers that would read as success: still a transport error.
    fault.Script("/t",
                 {{500, {{"PDO-ERRORCODE", "00000"}, {"PDO-DATAROWS", "1"}}, GzipDecoder::Compress("x")},
                  Gzip("2019-03-04 05:06:07")});
    CDefine::TIME_URL1 = fault.Url("/t");
    m_web->TimeServer(); // 50000: resent without limit after each failure
    // Both times are taken when the peer has recorded a request, not when the client handles the
    // reply. The gap between them therefore holds the two-second wait plus round trips, for which
    // the upper bound leaves another two seconds.
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 1; }));
    const double firstSeen = GameTime();
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 2; }));
    const double secondSeen = GameTime();
    EXPECT_GE(secondSeen - firstSeen, 2.0);
    EXPECT_LT(secondSeen - firstSeen, 4.0) << "the resend follows the wait (plus the loopback round trips)";
    // The second scripted reply is a plain time, so the series of resends ends in a clock that is
    // set.
    EXPECT_TRUE(StepUntil([&] { return m_web->dtRealServerTime.Year() == 2019; }));
}

TEST_F(CWebManagerTest, NoNetworkFailsAtOnceAndPoliciesDecideWhatFollows)
{
    FaultServer fault;
    m_plugin->Answer("requestDirectCheckNetworkState", PluginValue(false));
    int calls = 0;
    m_web->StartSend(
        fault.Url("/login"), WebForm().AddField("cmd", "login"), [&](const std::string&) { ++calls; }, false,
        10700, 0.0f);
    // Three frames are enough, because a missing network is reported without the two-second wait
    // that follows a transport error.
    m_harness.StepFrames(3);
    EXPECT_EQ(m_web->GetRetryCount(10700), 1) << "stop, count kept";
    // A resend without a network would fail again and raise the count, so a count that stays at 1
    // shows there was none.
    m_harness.StepFrames(30);
    EXPECT_EQ(m_web->GetRetryCount(10700), 1);
    EXPECT_EQ(fault.RequestCount(), 0u);
    EXPECT_EQ(calls, 0);

    // Policy table spot checks, one per row and the default.
    EXPECT_EQ(CWebManager::GetRetryPolicy(90006), CWebManager::ERetryPolicy::StopAndReset);
    EXPECT_EQ(CWebManager::GetRetryPolicy(10603), CWebManager::ERetryPolicy::StopAndReset);
    EXPECT_EQ(CWebManager::GetRetryPolicy(800101), CWebManager::ERetryPolicy::StopAndReset);
    EXPECT_EQ(CWebManager::GetRetryPolicy(30007), CWebManager::ERetryPolicy::ResendNow);
    EXPECT_EQ(CWebManager::GetRetryPolicy(32005), CWebManager::ERetryPolicy::ResendLater);
    // The tests use 10700 and 10900 as probes: under this policy a failure shows as a count one
    // higher, with no resend to disturb the number of requests.
    for (const std::int32_t p : {10700, 10900, 23500, 32002, 550000, 10606, 0})
    {
        EXPECT_EQ(CWebManager::GetRetryPolicy(p), CWebManager::ERetryPolicy::StopKeep) << p;
    }
}

TEST_F(CWebManagerTest, FailedRankSubmissionIsNotRetriedAndResendLaterWaitsTenSeconds)
{
    FaultServer fault;
    fault.Script("/rank", {{503, {}, ""}});
    m_web->StartSend(fault.Url("/rank"), WebForm().AddField("cmd", "inputrank"), nullptr, false, 90006, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 1; }));
    // Longer than the two seconds between a transport error and its policy, so a resend would have
    // arrived by now.
    StepGameSeconds(4.0);
    EXPECT_EQ(fault.RequestCount(), 1u);
    // Zero because the policy of 90006 clears the count. Under StopKeep it would be 1.
    EXPECT_EQ(m_web->GetRetryCount(90006), 0);

    fault.Script("/later", {{503, {}, ""}, Gzip("ok")});
    m_web->StartSend(fault.Url("/later"), WebForm().AddField("cmd", "x"), nullptr, false, 30002, 0.0f);
    // The count covers all paths of the server: one request for /rank and the first one for /later
    // make two.
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 2; }));
    const double failedAt = GameTime();
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 3; }));
    EXPECT_GE(GameTime() - failedAt, 12.0) << "2 s after the error, then 10 s before the resend";
}

TEST_F(CWebManagerTest, PublicTimeSourcesRotateOnceEachThenStop)
{
    FaultServer fault;
    for (const char* path : {"/11", "/12", "/13"})
    {
        fault.Script(path, {{503, {}, ""}});
    }
    CDefine::TIME_URL11 = fault.Url("/11");
    CDefine::TIME_URL12 = fault.Url("/12");
    CDefine::TIME_URL13 = fault.Url("/13");
    m_web->TimeServer2();
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 3; }));
    // Long enough for the two-second wait after the third failure, so a fourth request would show
    // in the list below.
    StepGameSeconds(6.0);
    EXPECT_EQ(fault.Requests(), (std::vector<std::string>{"/11", "/12", "/13"}));
    EXPECT_EQ(m_web->GetRetryCount(550000), 0) << "a later first request starts a fresh series";
    EXPECT_FALSE(m_web->CompleteLoad());

    // A public reply hands its Date header to the handler and marks the time ready.
    fault.Script("/11", {Gzip("not a date", {{"Date", "Mon, 04 Mar 2019 05:06:07 GMT"}})});
    // The count is back at 0, so this call starts with the first source again. Its script now
    // holds the good reply in place of the 503. The body is no date, so a year of 2019 can come
    // only from the header.
    m_web->TimeServer2();
    ASSERT_TRUE(StepUntil([&] { return m_web->CompleteLoad(); }));
    EXPECT_EQ(m_web->dtServerTime2.Year(), 2019);
    // The hour stands as the header gives it, without the four hours that dtServerTime adds to the
    // account server's time.
    EXPECT_EQ(m_web->dtServerTime2.Hour(), 5);
}

TEST_F(CWebManagerTest, FirstServerTimeRequestRetriesUntilTheServerComesUp)
{
    // Nobody listens: refused every time, resent 2 s of game time after each refusal, never counted.
    const int port = UnusedPort();
    CDefine::TIME_URL1 = "http://127.0.0.1:" + std::to_string(port) + "/prism_volley/servertime.php";
    m_web->TimeServer();
    // With a refusal at about 0, 2, 4, 6 and 8 s of game time, nine seconds hold at most five
    // tries. The lower bound of three leaves room for refusals that take a while to come in.
    StepGameSeconds(9.0);
    const std::vector<std::string> lines = pv::Log::GetRecentLines();
    const auto refusals = std::count_if(lines.begin(), lines.end(),
                                        [](const std::string& line) {
                                            return line.find("process 50000") != std::string::npos &&
                                                   line.find("failed") != std::string::npos;
                                        });
    EXPECT_GE(refusals, 3);
    EXPECT_LE(refusals, 5) << "one try per 2 s of game time";
    // A default DateTime means that no server time has arrived yet; the waits below and in other
    // tests use the same mark.
    EXPECT_EQ(m_web->dtRealServerTime, DateTime());
    EXPECT_EQ(m_web->GetRetryCount(50000), 0) << "50000 is resent without counting";

    // Takes the very port the client has been trying, so the next resend succeeds without a change
    // of URL.
    AccountServer server(m_harness.GetDataDir(), port);
    ASSERT_TRUE(StepUntil([&] { return m_web->dtRealServerTime != DateTime(); }));
    // The account server's text is taken as written, whatever its zone. Zones lie at most 14 hours
    // from UTC, so 15 hours accept any of them and still catch a wrong date.
    EXPECT_LT(std::chrono::abs(m_web->dtRealServerTime - DateTime::UtcNow()), std::chrono::hours(15))
        << m_web->dtRealServerTime.ToString();
}

TEST_F(CWebManagerTest, EmptyBodyEndsQuietlyAndBadBodiesEndWithALogLine)
{
    FaultServer fault;
    fault.Script("/empty", {{200, {}, ""}});
    fault.Script("/garbage", {{200, {}, "this is not gzip"}});
    fault.Script("/unparsable", {Gzip("[[{\"iResultCode\":\"one\"}]]")});
    int calls = 0;
    // Starting at 2 makes both possible errors visible: a reset would give 0 and a counted failure
    // 3.
    m_web->m_dicRetryCount[10900] = 2;
    for (const char* path : {"/empty", "/garbage"})
    {
        m_web->StartSend(
            fault.Url(path), WebForm().AddField("cmd", "version"), [&](const std::string&) { ++calls; },
            false, 10900, 0.0f);
    }
    // Both parts are needed. The request count rises when a request arrives, before its reply is
    // handled, and the open count alone does not show that both were sent.
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 2 && m_web->GetOpenRequestCount() == 0; }));
    m_harness.StepFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_web->GetRetryCount(10900), 2) << "neither touches the count";
    EXPECT_TRUE(pv::Log::Contains("not valid gzip"));
    EXPECT_EQ(fault.RequestCount(), 2u) << "no retry";

    // A handler that meets a field it cannot parse stops there; the count is not reset.
    bool reachedAfter = false;
    m_web->StartSend(
        fault.Url("/unparsable"), WebForm().AddField("cmd", "version"),
        [&](const std::string& text)
        {
            ++calls;
            // The field holds the text "one". Int() leaves the handler here, so the next line must
            // not run and the exchange does not count as a success.
            ReplyReader::Parse(text)->At(0).At(0).Int("iResultCode");
            reachedAfter = true;
        },
        false, 10900, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return calls == 1 && m_web->GetOpenRequestCount() == 0; }));
    EXPECT_FALSE(reachedAfter);
    EXPECT_EQ(m_web->GetRetryCount(10900), 2);
    EXPECT_TRUE(pv::Log::Contains("iResultCode"));
}

TEST_F(CWebManagerTest, ExchangesInFlightSurviveASceneLoad)
{
    FaultServer fault;
    // The delay of 150 ms keeps the reply back until the scene has changed.
    fault.Script("/slow", {{200, {}, GzipDecoder::Compress("late"), 150}});
    std::string got;
    m_web->StartSend(
        fault.Url("/slow"), WebForm().AddField("cmd", "userinfo"),
        [&](const std::string& text) { got = text; }, false, 23500, 0.0f);
    // Waits until the peer holds the request, so the exchange is certain to be under way when the
    // scene is loaded.
    ASSERT_TRUE(StepUntil([&] { return fault.RequestCount() == 1; }));
    m_harness.GetEngine().LoadScene("Other");
    m_harness.StepFrames(2);
    EXPECT_EQ(CSingletonScene<CWebManager>::newInstance(), m_web) << "the manager survived";
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "late");
}

TEST_F(CWebManagerTest, ServerClocksFollowTheRealTimeClockNotTheGameClock)
{
    FaultServer fault;
    fault.Script("/time", {Gzip("2019-03-04 05:06:07")});
    CDefine::TIME_URL1 = fault.Url("/time");
    m_web->TimeServer();
    ASSERT_TRUE(StepUntil([&] { return m_web->dtRealServerTime != DateTime(); }));
    // GetServerTime() moves on with the clock, so only the first 16 characters, down to the
    // minute, are compared. The reply is at second 07, which leaves 53 seconds before the minute
    // would change.
    EXPECT_EQ(m_web->GetServerTime().WithSecondsZeroed().ToString().substr(0, 16), "2019-03-04 09:06");
    // The stored value does not move between replies. It is the account time plus four hours,
    // 05:06:07 to 09:06:07, and dtRealTime below is the same time plus one hour.
    EXPECT_EQ(m_web->dtServerTime.ToString(), "2019-03-04 09:06:07");
    EXPECT_EQ(m_web->dtRealTime.ToString(), "2019-03-04 06:06:07");

    const DateTime before = m_web->GetRealTime();
    m_harness.GetEngine().GetClock().SetTimeScale(0.0f); // paused: the game clock stands still
    m_harness.StepRealSeconds(10.0);
    const double advanced = TicksToSeconds(m_web->GetRealTime() - before);
    EXPECT_NEAR(advanced, 10.0, 0.05);
    // States how the running clock is formed: the stored time plus the real time passed since
    // fClientTime. The scale of zero must not enter into it.
    EXPECT_NEAR(TicksToSeconds(m_web->GetServerTime() - m_web->dtServerTime),
                m_harness.GetEngine().GetClock().GetRealTime() - m_web->fClientTime, 1e-3);

    // Seconds removal keeps the fraction of a second.
    const DateTime shifted =
        m_web->ClientToServerTime(DateTime::FromFields(2019, 3, 4, 1, 2, 3, Ticks{1234}), true);
    // The conversion adds the difference between the two server clocks and then sets the seconds
    // to 0. No frame runs between the call and the expected value below, so both use the same
    // difference, and the 1234 ticks must survive in the fraction.
    EXPECT_EQ(shifted.Second(), 0);
    EXPECT_EQ(shifted.SubSecond(), (DateTime::FromFields(2019, 3, 4, 1, 2, 3, Ticks{1234}) +
                                    (m_web->GetRealServerTime() - m_web->GetServerTime2()))
                                       .SubSecond());
}

TEST_F(CWebManagerTest, AccountTimeIsTakenAsWrittenWithoutZoneConversion)
{
    FaultServer fault;
    // Read as an instant this would be 05:06:07 UTC. The manager drops the offset and keeps
    // 07:06:07, and the usual four hours then give 11:06:07.
    fault.Script("/time", {Gzip("2019-03-04T07:06:07+02:00")});
    CDefine::TIME_URL1 = fault.Url("/time");
    m_web->TimeServer();
    ASSERT_TRUE(StepUntil([&] { return m_web->dtRealServerTime != DateTime(); }));
    EXPECT_EQ(m_web->dtRealServerTime.ToString(), "2019-03-04 07:06:07");
    EXPECT_EQ(m_web->dtServerTime.ToString(), "2019-03-04 11:06:07");
}

TEST_F(CWebManagerTest, PeriodicRefreshAndResetOfReadiness)
{
    FaultServer fault;
    fault.Script("/time", {Gzip("2019-03-04 05:06:07")});
    fault.Script("/13", {{200, {{"Date", "Mon, 04 Mar 2019 01:06:07 GMT"}}, GzipDecoder::Compress("x")}});
    CDefine::TIME_URL1 = fault.Url("/time");
    CDefine::TIME_URL13 = fault.Url("/13");
    // The refresh runs on real time: nothing may go out within 59 seconds, and a request for each
    // clock must follow shortly after 60.
    m_harness.StepRealSeconds(59.0);
    EXPECT_EQ(fault.RequestCount(), 0u);
    m_harness.StepRealSeconds(1.5);
    ASSERT_TRUE(StepUntil([&] { return m_web->CompleteLoad() && m_web->dtRealServerTime != DateTime(); }));
    auto requests = fault.Requests();
    // Both requests go out in the same refresh and may reach the peer in either order.
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{"/13", "/time"}));

    // Once ready, the next account reply takes the difference and re-bases the public clock on it.
    m_web->ReTimeServer();
    ASSERT_TRUE(StepUntil([&] { return m_web->m_bCalcDiffTime; }));
    // The account time 05:06:07 plus four hours is 09:06:07, and the public clock started at
    // 01:06:07, which leaves 8 hours or 28,800 seconds. The tolerance covers the time that passed
    // between the two replies.
    EXPECT_NEAR(TicksToSeconds(m_web->m_tsDiffTime), 8 * 3600.0, 5.0);

    // Should the reset ask this source again, it gets a 503 from the local peer, not a time.
    CDefine::TIME_URL11 = fault.Url("/none");
    fault.Script("/none", {{503, {}, ""}});
    m_web->ResetServerTime();
    // No frame runs after the reset, so both flags must be cleared by the call itself.
    EXPECT_FALSE(m_web->CompleteLoad());
    EXPECT_FALSE(m_web->m_bCalcDiffTime);
}

TEST_F(CWebManagerTest, TheAccountServerServesAsPublicTimeSourceToo)
{
    // The shipped configuration points the fallback time sources at the local server's time endpoint.
    AccountServer server(m_harness.GetDataDir());
    CDefine::TIME_URL11 = server.Base() + "/prism_volley/servertime.php";
    EXPECT_TRUE(
        std::string_view(CDefine::Config().Get("time_url11")).ends_with("/prism_volley/servertime.php"));
    m_web->TimeServer2();
    ASSERT_TRUE(StepUntil([&] { return m_web->CompleteLoad(); }));
    // One minute is enough here, against 15 hours for the account time, because an HTTP Date
    // header is in UTC by definition.
    EXPECT_LT(std::chrono::abs(m_web->dtServerTime2 - DateTime::UtcNow()), std::chrono::minutes(1))
        << "the Date header is UTC: " << m_web->dtServerTime2.ToString();
    EXPECT_EQ(m_web->GetRetryCount(550000), 0);
}

TEST_F(CWebManagerTest, RepliesDecodeAsAsciiOrAsUtf8)
{
    FaultServer fault;
    const std::string bytes = "a\xed\x95\x9c\xff"; // 'a', one Hangul syllable, a byte that is never UTF-8
    fault.Script("/text", {Gzip(bytes)});
    std::vector<std::string> texts;
    // The same bytes go through both ways of decoding, one exchange after the other, so texts[0]
    // is the ASCII result and texts[1] the UTF-8 one.
    for (const bool bDecode : {false, true})
    {
        m_web->StartSend(
            fault.Url("/text"), WebForm().AddField("cmd", "x"),
            [&](const std::string& text) { texts.push_back(text); }, bDecode, 10900, 0.0f);
        ASSERT_TRUE(StepUntil([&] { return texts.size() == (bDecode ? 2u : 1u); }));
    }
    // ASCII replaces each byte above 0x7F by itself: three for the syllable and one for 0xFF make
    // four question marks.
    EXPECT_EQ(texts[0], "a????");
    // UTF-8 keeps the syllable whole and turns just the invalid byte into U+FFFD, which is EF BF
    // BD.
    EXPECT_EQ(texts[1], "a\xed\x95\x9c\xef\xbf\xbd");
}

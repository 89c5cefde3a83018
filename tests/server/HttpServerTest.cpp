// The HTTP layer on its own, with an application of the test's own that can hold a request: the worker
// queue, the grace period of a stop, keep-alive, pipelining, 100-continue, HEAD and the connection limit.
#include "server/http/HttpServer.h"
#include "tests/server/RawHttpConnection.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;

/// Answers "METHOD TARGET BODY-SIZE"; requests for /hold wait until the test lets them go.
class GateHandler final : public HttpHandler
{
public:
    HttpReply Handle(const HttpRequest& request) override
    {
        if (request.path == "/hold")
        {
            std::unique_lock lock(m_mutex);
            ++m_held;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
        }
        HttpReply reply;
        reply.headers.Set("Content-Type", "text/plain");
        reply.body = request.method + " " + request.target + " " + std::to_string(request.body.size());
        return reply;
    }
    HttpReply Refuse(int status, const std::string& reason) const override
    {
        HttpReply reply;
        reply.status = status;
        reply.body = reason;
        return reply;
    }
    void Finished(const HttpRequest&, const HttpReply& reply, std::chrono::microseconds) override
    {
        std::lock_guard lock(m_mutex);
        m_finished.push_back(reply.status);
    }

    /// Waits (bounded) until n requests are being held.
    bool WaitHeld(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_held >= n; });
    }
    /// Lets every held request (and every later one) go.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_open = false;
    std::vector<int> m_finished;
};

HttpSettings Settings()
{
    HttpSettings settings;
    settings.port = 0;
    settings.threads = 2;
    settings.ioThreads = 2;
    settings.keepAliveTimeoutSeconds = 2;
    settings.shutdownGrace = 500ms;
    return settings;
}

std::string Get(const std::string& target, const std::string& extra = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

class HttpServerTest : public ::testing::Test
{
protected:
    void Start(HttpSettings settings = Settings())
    {
        m_server = std::make_unique<HttpServer>(m_handler, settings);
        m_port = m_server->Start();
    }
    void TearDown() override
    {
        m_handler.Release();
        if (m_server)
            m_server->Stop();
    }

    GateHandler m_handler;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

TEST_F(HttpServerTest, RequestThatWaitedTooLongForAWorkerIsAnswered503)
{
    HttpSettings settings = Settings();
    settings.threads = 1;
    settings.maxQueueWait = 100ms;
    Start(settings);
    RawHttpConnection holder(m_port);
    ASSERT_TRUE(holder.Send(Get("/hold")));
    ASSERT_TRUE(m_handler.WaitHeld(1)); // the only worker is busy
    RawHttpConnection waiting(m_port);
    ASSERT_TRUE(waiting.Send(Get("/later")));
    std::this_thread::sleep_for(300ms);
    m_handler.Release();
    const auto held = holder.Read();
    const auto late = waiting.Read();
    ASSERT_TRUE(held && late);
    EXPECT_EQ(held->status, 200);
    EXPECT_EQ(late->status, 503);
    EXPECT_EQ(late->Field("Connection"), "close");
    EXPECT_EQ(RawHttpConnection::Exchange(m_port, Get("/now"))->status, 200) << "served at once again";
}

TEST_F(HttpServerTest, StopLetsARequestInProgressFinishAndClosesIdleConnections)
{
    Start();
    std::vector<RawHttpConnection> idle;
    for (int i = 0; i < 20; ++i)
    {
        idle.emplace_back(m_port);
        ASSERT_TRUE(idle.back().Send(Get("/x")));
        ASSERT_EQ(idle.back().Read()->status, 200);
    }
    RawHttpConnection busy(m_port);
    ASSERT_TRUE(busy.Send(Get("/hold")));
    ASSERT_TRUE(m_handler.WaitHeld(1));
    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(100ms);
            m_handler.Release();
        });
    m_server->Stop();
    release.join();
    const auto reply = busy.Read();
    ASSERT_TRUE(reply) << "the request in progress was answered";
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->Field("Connection"), "close");
    for (RawHttpConnection& c : idle)
        EXPECT_TRUE(c.WaitClosed());
    EXPECT_EQ(m_server->OpenConnections(), 0u);
    EXPECT_FALSE(RawHttpConnection(m_port).Open()) << "no longer accepting";
}

TEST_F(HttpServerTest, StopEndsAfterTheGracePeriodWhileAClientStaysSlow)
{
    HttpSettings settings = Settings();
    settings.headerTimeout = 60s; // only the grace period can end these
    settings.requestTimeout = 60s;
    Start(settings);
    std::vector<RawHttpConnection> slow;
    for (int i = 0; i < 50; ++i)
    {
        slow.emplace_back(m_port);
        ASSERT_TRUE(slow.back().Send("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nab"));
    }
    std::this_thread::sleep_for(100ms);
    std::atomic<bool> stopped{false};
    std::thread stopper(
        [&]
        {
            m_server->Stop();
            stopped = true;
        });
    // The bound is the grace period (0.5 s); a stop that waited for these clients would never end.
    for (int i = 0; i < 200 && !stopped; ++i)
    {
        for (RawHttpConnection& c : slow)
            c.Send("x");
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(stopped.load()) << "Stop still waits for slow clients after 10 s";
    stopper.join();
    for (RawHttpConnection& c : slow)
        EXPECT_TRUE(c.WaitClosed());
}

TEST_F(HttpServerTest, KeepAlivePipeliningHeadAndContinue)
{
    HttpSettings settings = Settings();
    settings.keepAliveMaxCount = 3;
    Start(settings);
    RawHttpConnection c(m_port);
    // Two requests in one write come back in order on the same connection.
    ASSERT_TRUE(c.Send(Get("/one") + "POST /two HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"));
    const auto one = c.Read();
    const auto two = c.Read();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->body, "GET /one 0");
    EXPECT_EQ(two->body, "POST /two 3");
    EXPECT_EQ(two->Field("Connection"), "");
    // The third request of the connection is its last.
    ASSERT_TRUE(c.Send(Get("/three")));
    const auto three = c.Read();
    ASSERT_TRUE(three);
    EXPECT_EQ(three->Field("Connection"), "close");
    EXPECT_TRUE(c.WaitClosed());

    // HEAD: the length of the body, and no body bytes (the next reply follows at once).
    RawHttpConnection head(m_port);
    ASSERT_TRUE(head.Send("HEAD /h HTTP/1.1\r\nHost: x\r\n\r\n" + Get("/after")));
    const auto headReply = head.Read(false);
    ASSERT_TRUE(headReply);
    EXPECT_EQ(headReply->Field("Content-Length"), "9");
    const auto after = head.Read();
    ASSERT_TRUE(after) << "no body was sent for HEAD, so the next reply follows at once";
    EXPECT_EQ(after->body, "GET /after 0");

    // Expect: 100-continue gets its interim answer before the body is sent.
    RawHttpConnection expect(m_port);
    ASSERT_TRUE(
        expect.Send("POST /e HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
    const auto interim = expect.Read();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    ASSERT_TRUE(expect.Send("body"));
    EXPECT_EQ(expect.Read()->body, "POST /e 4");

    // HTTP/1.0 closes unless asked to keep the connection.
    RawHttpConnection old(m_port);
    ASSERT_TRUE(old.Send("GET /old HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(old.Read()->Field("Connection"), "close");
    EXPECT_TRUE(old.WaitClosed());
}

TEST_F(HttpServerTest, ConnectionsBeyondTheLimitAreAnswered503)
{
    HttpSettings settings = Settings();
    settings.maxConnections = 3;
    Start(settings);
    std::vector<RawHttpConnection> held;
    for (int i = 0; i < 3; ++i)
    {
        held.emplace_back(m_port);
        ASSERT_TRUE(held.back().Send(Get("/x")));
        ASSERT_EQ(held.back().Read()->status, 200);
    }
    const auto refused = RawHttpConnection::Exchange(m_port, Get("/x"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    held.pop_back();
    for (int i = 0; i < 100 && m_server->OpenConnections() > 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(RawHttpConnection::Exchange(m_port, Get("/x"))->status, 200) << "a place came free";
}

} // namespace
} // namespace pv::server::test

// The account server under the attacks of a hostile client, against SQLite and PostgreSQL: floods of body
// and header bytes, ambiguous framing, many slow and idle connections beside a normal client.
#include "server/http/HttpFrontend.h"
#include "tests/server/RawHttpConnection.h"
#include "tests/server/TestServer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;

const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0);
constexpr std::int32_t kThisWeek = 202652;

std::string Post(const std::string& fields, const std::string& body)
{
    return std::string("POST ") + HttpFrontend::kCommandPath + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n" +
           body;
}

/// Sends endless pieces until the server answers (polled between pieces) or `limit` bytes went out;
/// returns the answer's status (0 when none came) and counts what was sent.
int FloodUntilAnswered(RawHttpConnection& c, const std::string& start,
                       const std::function<std::string(int)>& piece, std::size_t limit, std::size_t& sent)
{
    sent = 0;
    if (!c.Send(start))
        return 0;
    sent += start.size();
    for (int i = 0; sent < limit; ++i)
    {
        const std::string next = piece(i);
        if (!c.Send(next))
            break; // the server closed: the answer is waiting to be read
        sent += next.size();
        if (c.Pending())
            break;
    }
    const auto reply = c.Read();
    return reply ? reply->status : 0;
}

class ServerAttackTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        PV_SKIP_WITHOUT_BACKEND(GetParam());
        ServerConfig config = TestServer::Defaults();
        config.http.keepAliveTimeoutSeconds = 1;
        config.http.headerTimeout = 1s;
        config.http.requestTimeout = 2s;
        config.http.shutdownGrace = 500ms;
        m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    }
    int Port() const { return m_server->Port(); }

    std::unique_ptr<TestServer> m_server;
};

TEST_P(ServerAttackTest, BodyFloodsAreRefusedAsTheyArrive)
{
    // max-body is 16 KiB: each flood must be answered 413 while it is still being sent. (What the client
    // counts as sent includes what the kernel buffers on both sides of the loopback, a few megabytes.)
    struct Case
    {
        const char* what;
        std::string head;
        std::function<std::string(int)> piece;
    };
    const std::string chunk = "1000\r\n" + std::string(4096, 'a') + "\r\n";
    const Case cases[] = {
        {"chunked, small chunks",
         "Transfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n",
         [&](int) { return chunk; }},
        {"chunked, no content type", "Transfer-Encoding: chunked\r\n", [&](int) { return chunk; }},
        {"one chunk of a gigabyte", "Transfer-Encoding: chunked\r\n",
         [](int i) { return i == 0 ? std::string("40000000\r\n") : std::string(4096, 'b'); }},
        {"declared length", "Content-Length: 134217728\r\n", [](int) { return std::string(4096, 'c'); }},
    };
    for (const Case& c : cases)
    {
        RawHttpConnection connection(Port());
        std::size_t sent = 0;
        EXPECT_EQ(FloodUntilAnswered(connection, Post(c.head, ""), c.piece, 64u << 20, sent), 413) << c.what;
        EXPECT_LT(sent, 32u << 20) << c.what << ": the answer came only after " << sent << " bytes";
    }
    // A body above 8 KiB is fine when --max-body allows it (a form post too).
    ServerConfig config = m_server->Config();
    config.http.maxBodyBytes = 65536;
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    const Exchange big = m_server->Post({{"cmd", "version"}, {"pad", std::string(40000, 'p')}});
    EXPECT_EQ(big.status, 200);
    EXPECT_EQ(big.errorCode, "00000");
}

TEST_P(ServerAttackTest, HeaderFloodsAreRefusedAsTheyArrive)
{
    struct Case
    {
        const char* what;
        std::function<std::string(int)> piece;
    };
    const Case cases[] = {
        {"many header lines",
         [](int i) { return "X-Pad-" + std::to_string(i) + ": " + std::string(40, 'h') + "\r\n"; }},
        {"one endless line", [](int) { return std::string(4096, 'v'); }},
    };
    for (const Case& c : cases)
    {
        RawHttpConnection connection(Port());
        std::size_t sent = 0;
        EXPECT_EQ(FloodUntilAnswered(
                      connection, std::string("POST ") + HttpFrontend::kCommandPath + " HTTP/1.1\r\nX-Long: ",
                      c.piece, 64u << 20, sent),
                  431)
            << c.what;
        EXPECT_LT(sent, 32u << 20) << c.what;
    }
}

TEST_P(ServerAttackTest, AmbiguousFramingIsRefusedWith400)
{
    const std::string body = "cmd=version";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    const std::string chunkedBody = "b\r\n" + body + "\r\n0\r\n\r\n";
    struct Case
    {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"two equal Content-Length", Post(length + length, body)},
        {"two different Content-Length", Post(length + "Content-Length: 3\r\n", body)},
        {"a list as Content-Length", Post("Content-Length: 11, 11\r\n", body)},
        {"Content-Length and chunked", Post(length + chunked, chunkedBody)},
        {"chunked and Content-Length", Post(chunked + length, chunkedBody)},
        {"chunked twice", Post(chunked + chunked, chunkedBody)},
        {"an unknown coding", Post("Transfer-Encoding: gzip\r\n", body)},
        {"a coding before chunked", Post("Transfer-Encoding: gzip, chunked\r\n", chunkedBody)},
        {"a bad chunk size", Post(chunked, "zz\r\n" + body + "\r\n0\r\n\r\n")},
        {"a negative length", Post("Content-Length: -1\r\n", body)},
        {"HTTP/2 in the request line", "POST / HTTP/2.0\r\nHost: x\r\n\r\n"},
        {"a line without a colon", Post("Broken header line\r\n" + length, body)},
    };
    for (const Case& c : cases)
    {
        RawHttpConnection connection(Port());
        ASSERT_TRUE(connection.Send(c.request)) << c.what;
        const auto reply = connection.Read();
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, 400) << c.what;
        EXPECT_EQ(reply->Field("Connection"), "close") << c.what;
        EXPECT_EQ(reply->Field("PDO-ERRORCODE"), "") << c.what;
        EXPECT_TRUE(connection.WaitClosed()) << c.what << ": nothing after it can be read as a request";
    }
    // The plain forms of both framings still work.
    EXPECT_EQ(RawHttpConnection::Exchange(Port(), Post(length, body))->status, 200);
    EXPECT_EQ(RawHttpConnection::Exchange(Port(), Post(chunked, chunkedBody))->status, 200);
}

TEST_P(ServerAttackTest, SlowAndIdleConnectionsDoNotStarveANormalClient)
{
    // 200 clients that send a header one byte at a time, 100 that connect and send nothing.
    std::vector<RawHttpConnection> slow;
    std::vector<RawHttpConnection> idle;
    for (int i = 0; i < 200; ++i)
        slow.emplace_back(Port(), 100ms);
    for (int i = 0; i < 100; ++i)
        idle.emplace_back(Port(), 100ms);
    std::atomic<bool> done{false};
    std::thread dribbler(
        [&]
        {
            const std::string header =
                std::string("POST ") + HttpFrontend::kCommandPath +
                " HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\nX-Slow: " + std::string(200, 's');
            for (std::size_t at = 0; at < header.size() && !done; ++at)
            {
                for (RawHttpConnection& c : slow)
                    c.Send(header.substr(at, 1));
                std::this_thread::sleep_for(20ms);
            }
        });
    // Meanwhile a normal player logs in, submits and reads the rankings, every answer in time.
    const std::int64_t player = m_server->Login("normal-player");
    std::vector<int> statuses;
    for (int i = 0; i < 10; ++i)
    {
        statuses.push_back(m_server->InputRank(player, 0, 100 * (i + 1), kThisWeek).status);
        statuses.push_back(m_server->Post({{"cmd", "version"}}).status);
    }
    EXPECT_EQ(statuses, std::vector<int>(20, 200));
    // Both kinds are closed by the server: the slow ones when their header time is up, the idle ones when
    // their idle time is up.
    const auto closed = [](std::vector<RawHttpConnection>& connections)
    {
        int count = 0;
        for (RawHttpConnection& c : connections)
            for (int i = 0; i < 100; ++i) // 100 x 100 ms
                if (c.WaitClosed())
                {
                    ++count;
                    break;
                }
        return count;
    };
    EXPECT_EQ(closed(slow), 200);
    EXPECT_EQ(closed(idle), 100);
    done = true;
    dribbler.join();
}

TEST_P(ServerAttackTest, SlowBodyIsCutAtTheRequestTimeOut)
{
    RawHttpConnection connection(Port(), 200ms);
    ASSERT_TRUE(connection.Send(Post("Content-Length: 1000\r\n", "cmd=ver")));
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) // one byte every 100 ms: never done within 2 s
    {
        connection.Send("x");
        const auto reply = connection.Read();
        if (reply)
        {
            EXPECT_EQ(reply->status, 408);
            answered = true;
        }
    }
    EXPECT_TRUE(answered) << "the slow body was never cut";
    EXPECT_TRUE(connection.WaitClosed());
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerAttackTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace pv::server::test

// The non-blocking HTTP client against small loopback servers of the test's own.
#include "client/online/CurlHttpClient.h"
#include "client/online/GzipDecoder.h"
#include "tests/client/online/HostileServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace
{
// A well-behaved peer for the plain cases, run by httplib on its own thread. The /echo route also
// records the last request for the test to inspect, which is meaningful once the reply to it has
// arrived.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_server.Post("/echo",
                      [this](const httplib::Request& req, httplib::Response& res)
                      {
                          m_lastHeaders = req.headers;
                          m_lastBody = req.body;
                          res.set_header("PDO-ERRORCODE", "00000");
                          // The gzip bytes go out as plain binary content with no Content-Encoding
                          // header, so the test can tell whether the client passes a body on
                          // untouched.
                          res.set_content(GzipDecoder::Compress("ok"), "application/octet-stream");
                      });
        m_server.Post("/plain", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content(GzipDecoder::Compress("ok"), "application/octet-stream"); });
        m_server.Post("/fail",
                      [](const httplib::Request&, httplib::Response& res)
                      {
                          res.status = 503;
                          res.set_header("PDO-ERRORCODE", "00000");
                          res.set_content("busy", "text/plain");
                      });
        m_server.set_keep_alive_max_count(1); // a worker per connection: do not let idle ones hold it
        // Binding here, before the thread starts, makes the port known, so Url is valid as soon as
        // the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Returns only once the listening loop runs, so a test can post at once and the destructor
        // has a running loop to stop.
        while (!m_server.is_running())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer()
    {
        // Stopping makes listen_after_bind return; without it the join would wait for ever.
        m_server.stop();
        m_thread.join();
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::mutex m_mutex; // handlers run on the server's worker threads
    httplib::Headers m_lastHeaders;
    std::string m_lastBody;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Drives the client until the exchange is done, with up to 2000 rounds of 2 ms, about 4 seconds of
// sleep. The reference points at the result held by the client, so it must not be used after
// Release of that id.
const HttpResponse& Await(IHttpClient& client, IHttpClient::RequestId id)
{
    for (int i = 0; i < 2000 && !client.IsDone(id); ++i)
    {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(client.IsDone(id));
    return *client.Result(id);
}
} // namespace

TEST(HttpClient, PostsTheFormWithExactlyTheGivenHeadersAndKeepsTheBodyAsSent)
{
    LoopbackServer server;
    CurlHttpClient client;
    const auto id = client.Post(server.Url("/echo"), "cmd=login&id=a%20b",
                                {"Accept: application/json;q=0.9;*/*;q=0.8;", "Accept-Encoding: gzip"},
                                "application/x-www-form-urlencoded", {});
    // Poll has not been called yet, so the exchange cannot have been completed by Await.
    EXPECT_EQ(client.Result(id), nullptr) << "nothing before the exchange is done";
    const HttpResponse& response = Await(client, id);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.errorText, "");
    // Looked up in lower case here and in upper case below: header names match whatever their
    // case.
    ASSERT_NE(response.Header("pdo-errorcode"), nullptr);
    EXPECT_EQ(*response.Header("PDO-ERRORCODE"), "00000");
    EXPECT_EQ(GzipDecoder::Decompress(response.body), "ok") << "the body arrives compressed, as sent";

    EXPECT_EQ(server.m_lastBody, "cmd=login&id=a%20b");
    // The odd trailing semicolon must survive: the client passes header values on as given and
    // does not tidy them.
    EXPECT_EQ(server.m_lastHeaders.find("Accept")->second, "application/json;q=0.9;*/*;q=0.8;");
    EXPECT_EQ(server.m_lastHeaders.find("Accept-Encoding")->second, "gzip");
    EXPECT_EQ(server.m_lastHeaders.find("Content-Type")->second, "application/x-www-form-urlencoded");
    // libcurl can add an Expect header to a POST by itself, so its absence has to be checked and
    // not assumed.
    EXPECT_EQ(server.m_lastHeaders.count("Expect"), 0u);
    EXPECT_EQ(server.m_lastHeaders.count("User-Agent"), 0u);
    // A copy is needed, because response refers to the stored result and TakeBody empties that
    // body.
    const std::string sent = response.body;
    EXPECT_EQ(client.TakeBody(id), sent) << "the body moves out once";
    EXPECT_EQ(client.TakeBody(id), "");
    EXPECT_EQ(response.status, 200) << "the rest of the result stays";
    client.Release(id);
    EXPECT_EQ(client.Count(), 0u);
    // Only the id is used from here on, since Release has dropped the result that response refers
    // to.
    EXPECT_EQ(client.TakeBody(id), "") << "unknown id";
}

TEST(HttpClient, ReportsErrorStatusesAndRefusedConnectionsAsErrors)
{
    LoopbackServer server;
    CurlHttpClient client;
    // A full reply with a bad status fills both sides of the result: the status and headers are
    // kept, and errorText is set as well.
    const auto failing = client.Post(server.Url("/fail"), "", {}, "", {});
    const HttpResponse& failed = Await(client, failing);
    EXPECT_EQ(failed.status, 503);
    EXPECT_NE(failed.errorText, "");
    EXPECT_NE(failed.Header("PDO-ERRORCODE"), nullptr) << "headers of an error reply stay readable";

    // A port nobody listens on: take a free one from a server that then goes away.
    std::string deadUrl;
    {
        LoopbackServer gone;
        deadUrl = gone.Url("/echo");
    }
    const auto refused = client.Post(deadUrl, "x=1", {}, "application/x-www-form-urlencoded", {});
    const HttpResponse& noReply = Await(client, refused);
    // Status 0 tells a failed connection from an error reply such as the 503 above, as no status
    // line ever arrived.
    EXPECT_EQ(noReply.status, 0);
    EXPECT_NE(noReply.errorText, "");
}

TEST(HttpClient, ManyExchangesInFlightFinishIndependently)
{
    LoopbackServer server;
    CurlHttpClient client;
    std::vector<IHttpClient::RequestId> ids;
    // All 40 are posted before the first Poll, so they are pending together and not one after
    // another.
    for (int i = 0; i < 40; ++i)
    {
        ids.push_back(client.Post(server.Url("/plain"), "n=" + std::to_string(i), {}, "", {}));
    }
    client.Release(ids[5]); // released while in flight: aborted quietly
    // Each Await polls the whole client, so later exchanges advance while an earlier one is
    // awaited and may be done before their turn.
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (i == 5)
        {
            // Its id was released, so there is no result left to wait for.
            continue;
        }
        EXPECT_EQ(Await(client, ids[i]).status, 200);
    }
}

TEST(HttpClient, OnlyTwoHundredsSucceedAndTrailersAreNotHeaders)
{
    hostile::HostileServer peer;
    // The redirect leads back to this same peer, so a client that followed it would show up in the
    // request count for /x.
    peer.Set("/found", hostile::Reply(302, {{"Location", peer.Url("/x")}}, "moved"));
    // One trailer repeats the name of a header with another value and one has a name of its own,
    // so both replacing and adding would be noticed.
    peer.Set("/chunked", hostile::ChunkedReply({{"PDO-ERRORCODE", "00000"}}, "body",
                                               {{"PDO-ERRORCODE", "HY000"}, {"PDO-DATAROWS", "0"}}));
    CurlHttpClient client;
    const HttpResponse& found = Await(client, client.Post(peer.Url("/found"), "", {}, "", {}));
    EXPECT_EQ(found.status, 302);
    EXPECT_NE(found.errorText, "") << "a redirect is not a success";
    EXPECT_EQ(peer.Requests("/x"), 0u) << "and is not followed";

    const HttpResponse& chunked = Await(client, client.Post(peer.Url("/chunked"), "", {}, "", {}));
    EXPECT_EQ(chunked.errorText, "");
    EXPECT_EQ(chunked.body, "body");
    ASSERT_NE(chunked.Header("PDO-ERRORCODE"), nullptr);
    EXPECT_EQ(*chunked.Header("PDO-ERRORCODE"), "00000") << "a trailer does not replace a header";
    EXPECT_EQ(chunked.Header("PDO-DATAROWS"), nullptr);
}

TEST(HttpClient, StopsReadingAtTheReplySizeCap)
{
    hostile::HostileServer peer;
    // Four times the cap of 50000 used below. The sized reply announces its length up front and
    // the chunked one does not, so the cap has to work in both cases.
    const std::string large(200000, 'z');
    peer.Set("/sized", hostile::Reply(200, {}, large));
    peer.Set("/chunked", hostile::ChunkedReply({}, large, {}));
    // Two fields of 60000 bytes each with a body of one byte: only the header fields can trip a
    // limit here.
    peer.Set(
        "/headers",
        hostile::Reply(200, {{"X-Pad", std::string(60000, 'h')}, {"X-Pad", std::string(60000, 'h')}}, "x"));
    CurlHttpClient client;
    TransportLimits limits;
    limits.maxReplyBytes = 50000;
    for (const char* path : {"/sized", "/chunked"})
    {
        const HttpResponse& response = Await(client, client.Post(peer.Url(path), "", {}, "", limits));
        EXPECT_EQ(response.errorText, "") << path << ": not a transport error";
        // A reply over the cap is reported in limitError while errorText stays empty, so callers
        // must look at both before they use a body.
        EXPECT_NE(response.limitError.find("more than 50000 bytes"), std::string::npos) << path;
        EXPECT_LE(response.body.size(), 50000u) << path;
    }
    // Posted with default limits, so the bound on header fields holds without being asked for.
    const HttpResponse& headers = Await(client, client.Post(peer.Url("/headers"), "", {}, "", {}));
    EXPECT_NE(headers.limitError, "") << "header fields are bounded too";
    // Exactly the length of the body: the cap is inclusive, and only a byte beyond it is refused.
    limits.maxReplyBytes = 200000;
    const HttpResponse& fits = Await(client, client.Post(peer.Url("/sized"), "", {}, "", limits));
    EXPECT_EQ(fits.limitError, "");
    EXPECT_EQ(fits.body, large);
}

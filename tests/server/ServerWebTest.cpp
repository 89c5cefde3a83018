// What the web build of the game needs from the account server: CORS headers and a folder of static files.
#include "server/http/Gzip.h"
#include "server/http/HttpFrontend.h"
#include "server/http/StaticFiles.h"
#include "tests/server/RawHttpConnection.h"
#include "tests/server/TestServer.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pv::server::test
{
namespace
{
// These tests start an account server and talk to it over raw HTTP, checking the two things a
// browser build needs: CORS headers and a folder of static files. Request builds the text of a
// message, Ask sends it to the server's port, and the tests compare status, header fields and body
// of the RawResponse. The CORS tests build their own servers with differing settings, while the
// static file tests share a fixture that fills a temporary site before its server starts. The last
// test calls StaticFiles directly, with no server. The servers are started with the fixed time
// below.
const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0);

std::string Request(const std::string& method, const std::string& path, const std::string& extraFields = "",
                    const std::string& body = "")
{
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraFields;
    // A POST with an empty body still announces Content-Length: 0, while a GET, DELETE or OPTIONS
    // without a body carries neither field.
    if (!body.empty() || method == "POST")
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

RawResponse Ask(int port, const std::string& request)
{
    const auto response = RawHttpConnection::Exchange(port, request);
    // A failed exchange is recorded with the request text but does not stop the test; the caller
    // gets a default RawResponse, so its own checks run on without reading an empty optional.
    EXPECT_TRUE(response) << request;
    return response.value_or(RawResponse{});
}

void Write(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the next request. Opening it this way also replaces an existing file, which
    // ChangedFileIsServedAnew relies on.
    std::ofstream(file, std::ios::binary) << content;
}

TEST(ServerCorsTest, OffByDefault)
{
    TestServer server("sqlite", kWednesday);
    const RawResponse post = Ask(server.Port(), Request("POST", HttpFrontend::kCommandPath,
                                                        "Origin: https://evil.example\r\n", "cmd=version"));
    // Without a configured origin the request is answered normally, not refused; it is the missing
    // header that makes a browser keep the reply from the calling page.
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.Field("Access-Control-Allow-Origin"), "");
    EXPECT_EQ(post.Field("Access-Control-Expose-Headers"), "");
    const RawResponse preflight = Ask(
        server.Port(), Request("OPTIONS", HttpFrontend::kCommandPath,
                               "Origin: https://evil.example\r\nAccess-Control-Request-Method: POST\r\n"));
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.Field("Allow"), "GET, POST, OPTIONS");
    EXPECT_EQ(preflight.Field("Access-Control-Allow-Origin"), "");
    EXPECT_EQ(preflight.Field("Access-Control-Allow-Methods"), "");
}

TEST(ServerCorsTest, ConfiguredOriginOnEveryReplyAndPreflight)
{
    struct Case
    {
        std::string origin;
        std::string vary; // a reply for one origin must not be cached for another
    };
    // One named origin and the wildcard. The wildcard reply is the same for all origins, so no
    // Vary is expected there.
    for (const Case& c : {Case{"https://play.example", "Origin"}, Case{"*", ""}})
    {
        ServerConfig config = TestServer::Defaults();
        config.http.corsOrigin = c.origin;
        TestServer server("sqlite", kWednesday, config);
        const std::string origin = "Origin: https://play.example\r\n";
        // The order matters, as later checks pick replies by index: 0 is a good command, 1 a bad
        // command (400), 2 the time endpoint, 3 an unknown path (404). Error replies need the CORS
        // headers too, or a page could not read the failure.
        const RawResponse replies[] = {
            Ask(server.Port(), Request("POST", HttpFrontend::kCommandPath, origin, "cmd=version")),
            Ask(server.Port(), Request("POST", HttpFrontend::kCommandPath, origin, "cmd=nonsense")),
            Ask(server.Port(), Request("GET", HttpFrontend::kTimePath, origin)),
            Ask(server.Port(), Request("GET", "/no/such/path", origin)),
        };
        for (const RawResponse& reply : replies)
        {
            EXPECT_EQ(reply.Field("Access-Control-Allow-Origin"), c.origin) << reply.status;
            // Browsers hide response headers such as these from scripts on another origin unless
            // they are listed here.
            EXPECT_EQ(reply.Field("Access-Control-Expose-Headers"), "PDO-ERRORCODE, PDO-DATAROWS, Date");
            EXPECT_EQ(reply.Field("Vary"), c.vary);
        }
        EXPECT_EQ(replies[0].Field("PDO-ERRORCODE"), "00000") << "the envelope is unchanged";
        EXPECT_EQ(replies[1].status, 400);
        EXPECT_EQ(replies[3].status, 404);

        const RawResponse preflight =
            Ask(server.Port(), Request("OPTIONS", HttpFrontend::kCommandPath,
                                       origin + "Access-Control-Request-Method: POST\r\n"
                                                "Access-Control-Request-Headers: content-type\r\n"));
        EXPECT_EQ(preflight.status, 204);
        EXPECT_EQ(preflight.Field("Access-Control-Allow-Origin"), c.origin);
        EXPECT_EQ(preflight.Field("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
        EXPECT_EQ(preflight.Field("Access-Control-Allow-Headers"), "Accept, Content-Type");
        // The browser may reuse the preflight answer for 600 seconds, which is ten minutes.
        EXPECT_EQ(preflight.Field("Access-Control-Max-Age"), "600");
        EXPECT_EQ(preflight.body, "");
    }
}

// Each test gets a fresh folder and server. SetUp writes the files first and starts the server
// last, so the folder is complete when the server receives its path. Members are destroyed in
// reverse order, so m_server goes before m_dir; keep it declared last.
class ServerStaticFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site = m_dir.Path() / "site";
        Write(m_site / "index.html", "<!doctype html><title>Prism Volley</title>" + std::string(2000, ' '));
        Write(m_site / "game.js", "console.log('prism');" + std::string(3000, '\n'));
        // The explicit lengths 8 and 3 keep the zero bytes, where a plain literal would end at the
        // first one. The content therefore shows whether binary data survives compression whole.
        m_wasm = std::string("\0asm\1\0\0\0", 8) + std::string(5000, '\x7f') + std::string("\0\xff\0", 3);
        Write(m_site / "game.wasm", m_wasm);
        Write(m_site / "game.data", std::string(4096, '\x01'));
        Write(m_site / "flag.png", "\x89PNG not really");
        Write(m_site / "sub" / "index.html", "sub page");
        Write(m_site / ".hidden", "hidden");
        Write(m_site / "prism_volley" / "index.php", "a file that must not shadow the command endpoint");
        // This file lies beside the site folder, not in it, so its text in a reply means that a
        // request got out. The link below offers a way there without any dots in the path.
        Write(m_dir.Path() / "secret.txt", "SECRET");
        std::filesystem::create_symlink(m_dir.Path() / "secret.txt", m_site / "link-out");
        ServerConfig config = TestServer::Defaults();
        config.http.staticDir = m_site.string();
        m_server = std::make_unique<TestServer>("sqlite", kWednesday, config);
    }

    RawResponse Get(const std::string& path, const std::string& acceptEncoding = "gzip")
    {
        // An empty acceptEncoding leaves the header out altogether instead of sending it with an
        // empty value.
        return Ask(m_server->Port(),
                   Request("GET", path,
                           acceptEncoding.empty() ? "" : "Accept-Encoding: " + acceptEncoding + "\r\n"));
    }

    TempDir m_dir;
    std::filesystem::path m_site;
    std::string m_wasm;
    std::unique_ptr<TestServer> m_server;
};

TEST_F(ServerStaticFilesTest, TypesAndGzipWhenAccepted)
{
    struct Case
    {
        std::string path;
        std::string type;
        bool compressed;
        std::string content;
    };
    // An empty content skips the comparison with a literal, though the plain and unpacked bodies
    // are still compared. The eight bytes of "sub page" are expected compressed as well, so small
    // size is no exception. "/sub" and "/sub/" must both give the folder's index.html.
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", true, ""},
        {"/game.js", "text/javascript; charset=utf-8", true, ""},
        {"/game.wasm", "application/wasm", true, m_wasm},
        {"/game.data", "application/octet-stream", true, std::string(4096, '\x01')},
        {"/flag.png", "image/png", false, "\x89PNG not really"}, // already compressed: sent as it is
        {"/sub/", "text/html; charset=utf-8", true, "sub page"},
        {"/sub", "text/html; charset=utf-8", true, "sub page"},
    };
    for (const Case& c : cases)
    {
        const RawResponse gzip = Get(c.path, "gzip, deflate, br");
        EXPECT_EQ(gzip.status, 200) << c.path;
        EXPECT_EQ(gzip.Field("Content-Type"), c.type) << c.path;
        EXPECT_EQ(gzip.Field("Content-Encoding"), c.compressed ? "gzip" : "") << c.path;
        EXPECT_FALSE(gzip.Field("Date").empty());
        // The fallback text makes a body that fails to unpack show up as a clear mismatch.
        const std::string content =
            c.compressed ? Gzip::Decompress(gzip.body).value_or("<not gzip>") : gzip.body;
        if (!c.content.empty())
        {
            EXPECT_EQ(content, c.content) << c.path;
        }
        // Four ways of not accepting gzip: no header, identity alone, gzip with weight zero, and
        // only another encoding. Each must give the same bytes that unpacking the gzip reply gave.
        for (const char* refuses : {"", "identity", "gzip;q=0", "br"})
        {
            const RawResponse plain = Get(c.path, refuses);
            EXPECT_EQ(plain.Field("Content-Encoding"), "") << c.path << " with " << refuses;
            EXPECT_EQ(plain.body, content) << c.path << " with " << refuses;
        }
    }
    EXPECT_EQ(Gzip::Decompress(Get("/").body).value_or(""), Get("/", "").body);
}

TEST_F(ServerStaticFilesTest, NothingOutsideTheFolder)
{
    // Several entries climb out only once decoded: "/sub/..%2f..%2fsecret.txt" becomes
    // "/sub/../../secret.txt", which leaves sub, then the site, and lands on secret.txt. Others
    // try a backslash (%5c), a zero byte that could cut the name to game.js, and an escape that is
    // not hexadecimal.
    const char* paths[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/sub/..%2f..%2fsecret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/link-out",
        "/.hidden",
        "/sub/../../secret.txt",
        "/..%5csecret.txt",
        "/game.js%00.png",
        "/%zz",
        "/missing.js",
        "//etc/passwd",
    };
    for (const char* path : paths)
    {
        // No gzip is requested, so the text searches below see the body as it is and a leak cannot
        // hide in compressed data.
        const RawResponse reply = Get(path, "");
        EXPECT_TRUE(reply.status == 400 || reply.status == 404) << path << " answered " << reply.status;
        EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << path;
        // An error page that repeated the path "/.hidden" would fail here as well. The search for
        // SECRET is in capitals, so a repeated "secret.txt" does not trip it.
        EXPECT_EQ(reply.body.find("hidden"), std::string::npos) << path;
    }
}

TEST_F(ServerStaticFilesTest, GetOnlyAndTheEndpointsKeepTheirPaths)
{
    EXPECT_EQ(Ask(m_server->Port(), Request("POST", "/game.js", "", "x=1")).status, 405);
    EXPECT_EQ(Ask(m_server->Port(), Request("DELETE", "/game.js")).status, 405);
    const Exchange command = m_server->Post({{"cmd", "version"}});
    EXPECT_EQ(command.status, 200);
    EXPECT_EQ(command.errorCode, "00000");
    // Were the folder consulted first, this GET would find prism_volley/index.php and answer 200.
    EXPECT_EQ(Get(HttpFrontend::kCommandPath).status, 405) << "the command endpoint, not the file";
    EXPECT_EQ(m_server->Get(HttpFrontend::kHealthPath).status, 200);
}

TEST_F(ServerStaticFilesTest, ChangedFileIsServedAnew)
{
    // The first request gives the server a chance to keep the page. The new text differs in
    // length, 36 bytes against 8, so the change shows in the file size even if both writes get the
    // same timestamp.
    EXPECT_EQ(Gzip::Decompress(Get("/sub/").body).value_or(""), "sub page");
    Write(m_site / "sub" / "index.html", "the rebuilt page, longer than before");
    EXPECT_EQ(Gzip::Decompress(Get("/sub/").body).value_or(""), "the rebuilt page, longer than before");
}

TEST(StaticFilesTest, AcceptEncodingAndMissingFolder)
{
    struct Case
    {
        const char* header;
        bool gzip;
    };
    // The name must match as a whole token but in any letter case. A weight of 0 or 0.000 refuses,
    // while 0.01 still accepts. In the last case the explicit refusal of gzip outranks the
    // wildcard that would otherwise allow it.
    const Case cases[] = {{"gzip", true},
                          {"GZIP", true},
                          {"deflate, gzip;q=0.5", true},
                          {"*", true},
                          {"gzip;q=0", false},
                          {"gzip; q=0.000", false},
                          {"identity", false},
                          {"", false},
                          {"x-gzip-not", false},
                          {"br, gzip ; q=1", true},
                          {"gzip;q=0.01", true},
                          {"gzip;q=0, *", false}};
    for (const Case& c : cases)
        EXPECT_EQ(StaticFiles::AcceptsGzip(c.header), c.gzip) << c.header;
    // A missing folder is reported on construction, not at the first request.
    EXPECT_THROW(StaticFiles("/nonexistent/folder"), std::invalid_argument);
    // The extension is matched without regard to case, and a name without one falls back to the
    // general binary type.
    EXPECT_EQ(StaticFiles::ContentType("a/b/GAME.WASM"), "application/wasm");
    EXPECT_EQ(StaticFiles::ContentType("noextension"), "application/octet-stream");
}

} // namespace
} // namespace pv::server::test

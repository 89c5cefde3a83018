// http-client-page: the web build's IHttpClient (the browser's fetch) against the account server the page
// came from, run by the browser test in headless Chromium. Each check prints "ok" or "FAIL" and a line; the
// last line is "http-client: N passed, M failed", also left in window.pvHttpClientResult.

#include "client/online/IHttpClient.h"

#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct Check
{
    std::string what;
    IHttpClient::RequestId id = 0;
    std::function<bool(const HttpResponse&)> holds;
};

std::string PageOrigin()
{
    char origin[512] = {};
    EM_ASM({ stringToUTF8(window.location.origin, $0, $1); }, origin, static_cast<int>(sizeof origin));
    return origin;
}

class HttpClientChecks
{
public:
    /// closedPort: a port on this machine that nobody listens on.
    explicit HttpClientChecks(const std::string& closedPort)
    {
        const std::string commands = PageOrigin() + "/prism_volley/index.php";
        const std::vector<std::string> headers = {"Accept: application/json", "Accept-Encoding: gzip"};
        const std::string form = "application/x-www-form-urlencoded";
        const TransportLimits limits;
        Add("a command's reply arrives inflated, with its envelope and Date headers",
            m_http->Post(commands, "cmd=version", headers, form, limits),
            [](const HttpResponse& r)
            {
                const std::string* code = r.Header("PDO-ERRORCODE");
                return r.status == 200 && r.errorText.empty() && r.inflated && code != nullptr &&
                       *code == "00000" && r.Header("pdo-datarows") != nullptr &&
                       r.Header("Date") != nullptr && r.body.find("\"VERSION\"") != std::string::npos;
            });
        Add("an error status is an error with its status (a form without a command)",
            m_http->Post(commands, "nick=x", headers, form, limits),
            [](const HttpResponse& r) { return r.status == 400 && r.errorText == "HTTP status 400"; });
        Add("a server nobody runs gives no reply and an error text",
            m_http->Post("http://127.0.0.1:" + closedPort + "/prism_volley/index.php", "cmd=version", headers,
                         form, limits),
            [](const HttpResponse& r) { return r.status == 0 && !r.errorText.empty(); });
        // Released while in flight: it must neither report nor touch freed memory when the reply comes.
        m_http->Release(m_http->Post(commands, "cmd=version", headers, form, limits));
        m_released = m_http->Count() == m_checks.size();
    }

    /// One frame: true once every exchange has finished and the results are printed.
    bool Step()
    {
        m_http->Poll();
        for (const Check& check : m_checks)
            if (!m_http->IsDone(check.id))
                return false;
        int passed = 0;
        for (const Check& check : m_checks)
        {
            const HttpResponse& r = *m_http->Result(check.id);
            const bool ok = check.holds(r);
            std::printf("%s %s\n", ok ? "ok  " : "FAIL", check.what.c_str());
            if (!ok)
                std::printf("     status %ld, error \"%s\", %zu headers, %zu bytes: %.80s\n", r.status,
                            r.errorText.c_str(), r.headers.size(), r.body.size(), r.body.c_str());
            passed += ok ? 1 : 0;
        }
        std::printf("%s an exchange released in flight is gone at once\n", m_released ? "ok  " : "FAIL");
        passed += m_released ? 1 : 0;
        const int total = static_cast<int>(m_checks.size()) + 1;
        char summary[96];
        std::snprintf(summary, sizeof summary, "http-client: %d passed, %d failed", passed, total - passed);
        std::printf("%s\n", summary);
        EM_ASM({ window.pvHttpClientResult = UTF8ToString($0); }, summary);
        return true;
    }

private:
    void Add(std::string what, IHttpClient::RequestId id, std::function<bool(const HttpResponse&)> holds)
    {
        m_checks.push_back({std::move(what), id, std::move(holds)});
    }

    std::unique_ptr<IHttpClient> m_http = IHttpClient::Create();
    std::vector<Check> m_checks;
    bool m_released = false;
};

} // namespace

// Arguments: --closed-port N (the page's ?closed-port=N).
int main(int argc, char** argv)
{
    std::string closedPort = "9";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--closed-port")
            closedPort = argv[i + 1];
    static std::unique_ptr<HttpClientChecks> checks; // lives on after main() hands over to the browser
    checks = std::make_unique<HttpClientChecks>(closedPort);
    emscripten_set_main_loop(
        []
        {
            if (checks->Step())
                emscripten_cancel_main_loop();
        },
        0, 1);
}

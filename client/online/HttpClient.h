#pragma once
// Non-blocking HTTP client over libcurl's multi interface. `Poll` is called once per frame on the main
// thread; it moves every transfer forward without waiting and collects the finished ones.
// In a web page the browser's fetch serves it (web/HttpClient.cpp): exchanges move and finish in the
// browser's event loop between frames, the browser inflates gzip replies itself (`inflated`), and it sends
// no header that browsers reserve for themselves (Accept-Encoding among them).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

/// What one finished exchange produced.
struct HttpResponse
{
    long status = 0;                                          ///< HTTP status; 0 when no reply came
    std::string errorText;                                    ///< empty on success (2xx/3xx)
    std::vector<std::pair<std::string, std::string>> headers; ///< in arrival order, names as sent
    std::string body;                                         ///< the bytes exactly as received
    bool inflated = false; ///< the transport already undid the content encoding (a browser does)

    /// The value of the last header of that name, compared without regard to case; null when absent.
    const std::string* Header(std::string_view name) const;
};

class HttpClient
{
public:
    using RequestId = std::uint64_t;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a POST of `body` with the given extra headers ("Name: value"). An empty `contentType` sends
    /// no content type. Returns the id to look the exchange up by; it starts moving at the next `Poll`.
    RequestId Post(const std::string& url, std::string body, const std::vector<std::string>& headers,
                   const std::string& contentType);

    /// Moves every transfer forward without blocking and records the ones that finished.
    void Poll();

    /// True once the exchange has finished (successfully or not). Unknown ids read as finished.
    bool IsDone(RequestId id) const;
    /// The result of a finished exchange; null while it is in flight or when the id is unknown.
    const HttpResponse* Result(RequestId id) const;
    /// Ends an exchange (aborting it when still in flight) and frees what it holds.
    void Release(RequestId id);

    /// Connections kept to one host at most; further exchanges wait for a free one.
    static constexpr long kMaxConnectionsPerHost = 8;

    /// Number of exchanges started and not yet released.
    std::size_t Count() const { return m_requests.size(); }

private:
    struct Request;
    [[maybe_unused]] void* m_multi = nullptr; // libcurl's multi handle (unused by the browser's fetch)
    RequestId m_nextId = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> m_requests;
};

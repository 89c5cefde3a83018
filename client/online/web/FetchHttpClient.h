#pragma once
// The HTTP client of the web build, over emscripten's fetch (an XMLHttpRequest per exchange). The browser
// moves the exchanges and calls back between frames on the main thread, so Poll has nothing left to do.
// Replies arrive inflated (the browser undoes Content-Encoding: `inflated` is set), only the headers the
// server exposes to the page's origin can be read, and the request headers browsers reserve for themselves
// (Accept-Encoding among them) are left to the browser. Time-outs: the whole exchange's; the reply size
// limit is applied when the reply is in (the browser has read it by then).

#include "client/online/IHttpClient.h"

#include <memory>
#include <unordered_map>

class FetchHttpClient final : public IHttpClient
{
public:
    FetchHttpClient() = default;
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    RequestId Post(const std::string& url, std::string body, const std::vector<std::string>& headers,
                   const std::string& contentType, const TransportLimits& limits) override;
    void Poll() override {}
    bool IsDone(RequestId id) const override;
    const HttpResponse* Result(RequestId id) const override;
    std::string TakeBody(RequestId id) override;
    void Release(RequestId id) override;
    std::size_t Count() const override { return m_requests.size(); }

private:
    struct Request;
    RequestId m_nextId = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> m_requests;
};

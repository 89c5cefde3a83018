#pragma once
// The HTTP client over libcurl's multi interface. `Poll` is called once per frame on the main thread; it
// moves every transfer forward without waiting and collects the finished ones.
//
// Connections: at most kBusyPerHost transfers to one host are handed to libcurl while they are busy; more
// wait in order and go as soon as a slot frees. A transfer is busy only while it is young (kSlotHold) and
// receiving: one that has received nothing for kStallGrace, or has run longer than kSlotHold, gives its slot
// up (it goes on, bound by its own limits), so neither peers that hang nor peers that drip a few bytes a
// second can hold back the exchanges started after them. A transfer's time-outs count from the moment it
// gets its slot; the wait for one is bounded apart, by the same total time-out. The reply's header block
// must end within the header time-out, whatever the low-speed settings (libcurl's low-speed check counts
// body bytes only). Every transfer is read no further than its size limits.

#include "client/online/IHttpClient.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CurlHttpClient final : public IHttpClient
{
public:
    /// Transfers to one host that may run at once while they make progress.
    static constexpr std::size_t kBusyPerHost = 8;
    /// Silence after which a running transfer no longer counts as busy.
    static constexpr std::chrono::milliseconds kStallGrace{250};
    /// Running time after which a transfer no longer counts as busy, whatever it receives: a real reply
    /// has long ended by then, and a slow one must not starve the exchanges waiting behind it.
    static constexpr std::chrono::milliseconds kSlotHold{2000};
    /// Most bytes of header fields (status lines included) one reply may bring.
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId Post(const std::string& url, std::string body, const std::vector<std::string>& headers,
                   const std::string& contentType, const TransportLimits& limits) override;
    void Poll() override;
    bool IsDone(RequestId id) const override;
    const HttpResponse* Result(RequestId id) const override;
    std::string TakeBody(RequestId id) override;
    void Release(RequestId id) override;
    std::size_t Count() const override { return m_requests.size(); }

private:
    struct Request;
    using Clock = std::chrono::steady_clock;

    void Admit(Clock::time_point now);
    void CountBusy(Clock::time_point now);
    std::size_t& BusyCount(const std::string& hostKey);
    void Start(Request& request, Clock::time_point now);
    /// Ends the running transfers whose reply header has not ended within their header time-out.
    void EndSlowHeaders(Clock::time_point now);
    void Collect();

    void* m_multi = nullptr;
    RequestId m_nextId = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> m_requests;
    std::deque<RequestId> m_waiting; // not yet handed to libcurl, in the order they were posted
    std::vector<std::pair<const std::string*, std::size_t>>
        m_busy; // busy transfers per host, while admitting
};

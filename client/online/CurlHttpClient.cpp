/*
 * Carries POST exchanges over one libcurl multi handle, polled without blocking. An exchange is
 * built and queued under an id, and nothing is sent until a later poll finds room for its host and
 * hands it to libcurl. libcurl's callbacks then fill the reply inside the heap-held request, whose
 * address must stay fixed because libcurl keeps pointers into it. An exchange ends by completing,
 * by failing, by overrunning a size limit or by timing out; its result then stays readable until
 * the caller releases the id.
 */
#include "client/online/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace
{
void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    {
        s.remove_suffix(1);
    }
    return s;
}

/// "scheme://host:port" of a URL: transfers with the same key share connections.
std::string HostKey(const std::string& url)
{
    // A URL that does not parse, or lacks a scheme or host, is its own key, so it shares slots
    // only with identical URLs.
    CURLU* parsed = curl_url();
    std::string key = url;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        // The default-port flag fills in a missing port: an https URL without one gets 443, and so
        // the same key as one that spells out ":443".
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        if (scheme != nullptr && host != nullptr)
        {
            key = std::string(scheme) + "://" + host + ":" + (port != nullptr ? port : "");
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return key;
}

// Zero would not mean "at once" to libcurl: it selects the default connect time-out or switches
// the total one off. Hence the floor of 1: 0.0004 s rounds to 0 and becomes 1 ms, while 1.5 s
// gives 1500.
long Milliseconds(double seconds)
{
    return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0)));
}
} // namespace

struct CurlHttpClient::Request
{
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    std::string hostKey;
    TransportLimits limits;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Clock::time_point posted;
    Clock::time_point started;
    Clock::time_point lastActivity;
    std::size_t headerBytes = 0;
    long blockStatus = 0;      // status of the header block being read
    bool headersFinal = false; // the final reply's header block has ended: later fields are trailers
    bool admitted = false;
    bool done = false;

    ~Request()
    {
        // The easy handle goes first because it still refers to the header list. If the multi
        // handle holds it, it must have been removed from there before this runs.
        if (easy != nullptr)
        {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Request*>(user);
        const std::size_t n = size * count;
        self->lastActivity = Clock::now();
        std::string& body = self->response.body;
        // The stored body never exceeds the limit, so the subtraction below cannot wrap. With a
        // limit of 10, 8 bytes held and 5 arriving, 2 are kept and the transfer stops with a body
        // of exactly 10.
        if (body.size() + n > self->limits.maxReplyBytes)
        {
            body.append(data, self->limits.maxReplyBytes - body.size());
            self->response.limitError =
                "reply body of more than " + std::to_string(self->limits.maxReplyBytes) + " bytes";
            return 0; // stops the transfer
        }
        body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Request*>(user);
        const std::size_t n = size * count;
        self->lastActivity = Clock::now();
        // The count runs over the whole exchange: informational blocks and trailers add to it, and
        // a new status line does not reset it.
        self->headerBytes += n;
        if (self->headerBytes > kMaxHeaderBytes)
        {
            self->response.limitError =
                "reply header fields of more than " + std::to_string(kMaxHeaderBytes) + " bytes";
            return 0;
        }
        self->ReadHeaderLine(std::string_view(data, n));
        return n;
    }

    // Status lines start a block (an informational reply's block is followed by another); the empty line
    // ends it. Once the final reply's block has ended, whatever comes is a trailer field and is left out.
    void ReadHeaderLine(std::string_view line)
    {
        if (headersFinal)
        {
            return;
        }
        if (line.rfind("HTTP/", 0) == 0)
        {
            // Drops the fields of an earlier informational block, so that only the final reply's
            // remain.
            response.headers.clear();
            const std::size_t space = line.find(' ');
            blockStatus = space == std::string_view::npos
                              ? 0
                              : std::atol(std::string(line.substr(space + 1, 3)).c_str());
            return;
        }
        if (TrimView(line).empty())
        {
            // A 103 block leaves this false and the next status line starts afresh; a 200 or a 404
            // makes it true, which also takes the exchange out of reach of EndSlowHeaders.
            headersFinal = blockStatus >= 200;
            return;
        }
        // Splits at the first colon, so a value may hold colons itself; a line without one is
        // skipped.
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
        {
            response.headers.emplace_back(std::string(TrimView(line.substr(0, colon))),
                                          std::string(TrimView(line.substr(colon + 1))));
        }
    }
};

CurlHttpClient::CurlHttpClient()
{
    GlobalInitOnce();
    m_multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    for (auto& [id, request] : m_requests)
    {
        // Only running transfers are still attached to the multi handle: finished ones were
        // detached when they ended, and waiting ones were never added. Detaching must come before
        // the requests clean up their easy handles.
        if (request->admitted && !request->done)
        {
            curl_multi_remove_handle(multi, request->easy);
        }
    }
    m_requests.clear();
    curl_multi_cleanup(multi);
}

IHttpClient::RequestId CurlHttpClient::Post(const std::string& url, std::string body,
                                            const std::vector<std::string>& headers,
                                            const std::string& contentType, const TransportLimits& limits)
{
    auto request = std::make_unique<Request>();
    request->body = std::move(body);
    request->hostKey = HostKey(url);
    request->limits = limits;
    request->posted = Clock::now();
    request->easy = curl_easy_init();
    CURL* easy = request->easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the bytes, which is why the body was moved into
    // the request first. The explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets Collect get from a finished easy handle back to its request.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimit);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTime);

    for (const auto& header : headers)
    {
        request->headerList = curl_slist_append(request->headerList, header.c_str());
    }
    // libcurl would add a form content type and "Expect: 100-continue" of its own; say exactly what we mean.
    const std::string typeHeader = contentType.empty() ? "Content-Type:" : "Content-Type: " + contentType;
    request->headerList = curl_slist_append(request->headerList, typeHeader.c_str());
    request->headerList = curl_slist_append(request->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headerList);

    const RequestId id = m_nextId++;
    m_requests.emplace(id, std::move(request));
    m_waiting.push_back(id);
    return id;
}

// Finds or adds the host's counter. The entry points at the caller's string, which must outlive
// its use in m_busy, and the returned reference holds only until the next call that adds a host.
std::size_t& CurlHttpClient::BusyCount(const std::string& hostKey)
{
    for (auto& [key, count] : m_busy)
    {
        if (*key == hostKey)
        {
            return count;
        }
    }
    return m_busy.emplace_back(&hostKey, 0).second;
}

void CurlHttpClient::CountBusy(Clock::time_point now)
{
    // Counts are rebuilt on each admission pass, which also drops pointers into requests released
    // since the last one.
    m_busy.clear();
    for (const auto& [id, request] : m_requests)
    {
        // Start sets lastActivity, so a connection that takes 250 ms without a byte stops
        // counting. One that receives again before its 2 s are up counts once more, so a host can
        // briefly have more than kBusyPerHost busy transfers.
        if (request->admitted && !request->done && now - request->lastActivity < kStallGrace &&
            now - request->started < kSlotHold)
        {
            ++BusyCount(request->hostKey);
        }
    }
}

void CurlHttpClient::Start(Request& request, Clock::time_point now)
{
    // The exchange's own time-out starts with its slot: a wait behind other transfers does not use it up.
    curl_easy_setopt(request.easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.limits.totalTimeout));
    request.admitted = true;
    request.started = now;
    request.lastActivity = now;
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), request.easy);
}

// One pass over the queue in posting order. A full host holds back only its own exchanges: later
// ones for other hosts still start.
void CurlHttpClient::Admit(Clock::time_point now)
{
    CountBusy(now);
    for (auto it = m_waiting.begin(); it != m_waiting.end();)
    {
        Request& request = *m_requests.at(*it);
        const double waited = std::chrono::duration<double>(now - request.posted).count();
        std::size_t& busy = BusyCount(request.hostKey);
        // Checked before the slot count, so an exchange that has waited too long fails even if a
        // slot is free now.
        if (waited >= request.limits.totalTimeout)
        {
            request.done = true;
            request.response.errorText = "timed out after " + std::to_string(request.limits.totalTimeout) +
                                         " s waiting for a connection";
        }
        else if (busy < kBusyPerHost)
        {
            Start(request, now);
            // Makes the slot count for the rest of this pass: with 6 busy, two more start and the
            // third stays queued.
            ++busy;
        }
        else
        {
            ++it;
            continue;
        }
        it = m_waiting.erase(it);
    }
}

void CurlHttpClient::EndSlowHeaders(Clock::time_point now)
{
    for (auto& [id, request] : m_requests)
    {
        if (!request->admitted || request->done || request->headersFinal)
        {
            continue;
        }
        const double running = std::chrono::duration<double>(now - request->started).count();
        if (running > request->limits.headerTimeout)
        {
            // Detaching aborts the transfer, so Collect gets no message for it and the status
            // stays 0.
            curl_multi_remove_handle(static_cast<CURLM*>(m_multi), request->easy);
            request->done = true;
            request->response.errorText = "timed out: no complete reply header within " +
                                          std::to_string(request->limits.headerTimeout) + " s";
        }
    }
}

void CurlHttpClient::Poll()
{
    if (!m_waiting.empty())
    {
        // Admission comes first so that new transfers already move in this call.
        Admit(Clock::now());
    }
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(m_multi), &running);
    // Collecting before the header check lets a transfer that has just ended keep its own result
    // instead of being reported as timed out.
    Collect();
    EndSlowHeaders(Clock::now());
}

void CurlHttpClient::Collect()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
    {
        if (message->msg != CURLMSG_DONE)
        {
            continue;
        }
        CURL* easy = message->easy_handle;
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        if (owner == nullptr)
        {
            continue;
        }
        Request& request = *reinterpret_cast<Request*>(owner);
        HttpResponse& response = request.response;
        request.done = true;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        // Copied out now, because the message does not survive the removal of its handle below.
        const CURLcode result = message->data.result;
        // A callback that returned 0 surfaces as a write error. That is not a transport failure: a
        // 200 cut short sets only limitError, while a 404 cut short gets its status text as well.
        const bool stoppedByLimit = result == CURLE_WRITE_ERROR && !response.limitError.empty();
        if (result != CURLE_OK && !stoppedByLimit)
        {
            const std::string detail =
                request.errorBuffer[0] != '\0' ? request.errorBuffer : curl_easy_strerror(result);
            response.errorText = result == CURLE_OPERATION_TIMEDOUT ? "timed out (" + detail + ")" : detail;
        }
        else if (response.status < 200 || response.status > 299)
        {
            response.errorText = "HTTP status " + std::to_string(response.status);
        }
        curl_multi_remove_handle(multi, easy);
    }
}

bool CurlHttpClient::IsDone(RequestId id) const
{
    const auto it = m_requests.find(id);
    // Unknown ids count as done, so a caller waiting on a released exchange does not wait for
    // ever; Result still gives null for them.
    return it == m_requests.end() || it->second->done;
}

const HttpResponse* CurlHttpClient::Result(RequestId id) const
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return nullptr;
    }
    // Points into the request itself, so it is valid until Release or the client's destruction.
    return &it->second->response;
}

std::string CurlHttpClient::TakeBody(RequestId id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return {};
    }
    // The body is moved out, so a second call gives an empty string; status and headers stay
    // readable through Result.
    return std::exchange(it->second->response.body, {});
}

void CurlHttpClient::Release(RequestId id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end())
    {
        return;
    }
    // Also covers an exchange that timed out while queued: its id has already left m_waiting, and
    // the erase finds nothing. For the others this keeps Admit from looking up an id that is gone.
    if (!it->second->admitted)
    {
        std::erase(m_waiting, id);
    }
    else if (!it->second->done)
    {
        // A running transfer must leave the multi handle before the erase below destroys its easy
        // handle.
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), it->second->easy);
    }
    m_requests.erase(it);
}

std::unique_ptr<IHttpClient> IHttpClient::Create()
{
    return std::make_unique<CurlHttpClient>();
}

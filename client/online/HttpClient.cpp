/*
 * Runs HTTP POST exchanges through one libcurl multi handle without blocking the caller. Post
 * builds a Request holding the data libcurl points into and files it under a new id; Poll drives
 * the transfers, during which the callbacks fill the response, and then marks the finished ones
 * done. IsDone and Result just read that record, so a caller has to keep calling Poll for an
 * exchange to finish. A Request stays in the map until Release or the destructor, and its easy
 * handle must leave the multi handle before it is cleaned up.
 */
#include "client/online/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace
{
// The once_flag keeps libcurl's process-wide setup to a single run, however many clients are built
// and on whichever threads.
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
    // Header lines arrive with their CRLF, so the end loses line breaks as well as blanks.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    {
        s.remove_suffix(1);
    }
    return s;
}
} // namespace

// libcurl keeps raw pointers to this object, its body and its error buffer, so it must not move
// while the transfer lives; the map holds it by unique_ptr, which keeps the address fixed across
// rehashing.
struct HttpClient::Request
{
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool done = false;

    ~Request()
    {
        if (easy != nullptr)
        {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    // Appends one chunk of the body; returning anything but the byte count would make libcurl
    // abort the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Request*>(user);
        self->response.body.append(data, size * count);
        return size * count;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Request*>(user);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0)
        {
            self->response.headers.clear(); // a new status line (redirect or 100-continue) starts over
            return size * count;
        }
        // Splits at the first colon, so "Date: 10:20:30" gives "Date" and "10:20:30". The blank
        // line that ends the headers has no colon and is skipped.
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
        {
            self->response.headers.emplace_back(std::string(TrimView(line.substr(0, colon))),
                                                std::string(TrimView(line.substr(colon + 1))));
        }
        return size * count;
    }
};

HttpClient::HttpClient()
{
    GlobalInitOnce();
    m_multi = curl_multi_init();
    // A handful of connections per host, reused: many exchanges queue inside libcurl instead of opening a
    // connection each (and holding a server worker each).
    curl_multi_setopt(static_cast<CURLM*>(m_multi), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
}

HttpClient::~HttpClient()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    for (auto& [id, request] : m_requests)
    {
        curl_multi_remove_handle(multi, request->easy);
    }
    m_requests.clear();
    curl_multi_cleanup(multi);
}

HttpClient::RequestId HttpClient::Post(const std::string& url, std::string body,
                                       const std::vector<std::string>& headers,
                                       const std::string& contentType)
{
    auto request = std::make_unique<Request>();
    request->body = std::move(body);
    request->easy = curl_easy_init();
    CURL* easy = request->easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // CURLOPT_POSTFIELDS does not copy, hence the pointer into the Request's own body; the
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");

    for (const auto& header : headers)
    {
        request->headerList = curl_slist_append(request->headerList, header.c_str());
    }
    // libcurl would add a form content type and "Expect: 100-continue" of its own; say exactly what we mean.
    const std::string typeHeader = contentType.empty() ? "Content-Type:" : "Content-Type: " + contentType;
    // A name with nothing after its colon tells libcurl to leave that header out.
    request->headerList = curl_slist_append(request->headerList, typeHeader.c_str());
    request->headerList = curl_slist_append(request->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headerList);

    const RequestId id = m_nextId++;
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
    m_requests.emplace(id, std::move(request));
    return id;
}

void HttpClient::Poll()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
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
        request.done = true;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request.response.status);
        if (message->data.result != CURLE_OK)
        {
            request.response.errorText = request.errorBuffer[0] != '\0'
                                             ? request.errorBuffer
                                             : curl_easy_strerror(message->data.result);
        }
        else if (request.response.status >= 400)
        {
            // To libcurl a reply with an error status is still CURLE_OK, so its text is made here:
            // 404 gives "HTTP/1.1 404", while 302 leaves errorText empty.
            request.response.errorText = "HTTP/1.1 " + std::to_string(request.response.status);
        }
        // Comes last because removing the handle invalidates message, whose result is read above.
        curl_multi_remove_handle(multi, easy);
    }
}

bool HttpClient::IsDone(RequestId id) const
{
    const auto it = m_requests.find(id);
    return it == m_requests.end() || it->second->done;
}

const HttpResponse* HttpClient::Result(RequestId id) const
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return nullptr;
    }
    // The pointer leads into the Request itself, so it is good until Release is called for this
    // id.
    return &it->second->response;
}

void HttpClient::Release(RequestId id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end())
    {
        return;
    }
    // A finished handle was already detached by Poll; one in flight must be detached before erase
    // destroys it.
    if (!it->second->done)
    {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), it->second->easy);
    }
    m_requests.erase(it);
}
